list(APPEND KALVO_CORE_SOURCES
  utils/colors.cpp utils/colors.h
)
