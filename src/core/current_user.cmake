list(APPEND KALVO_CORE_SOURCES
  core/current_user.cpp core/current_user.h
)
