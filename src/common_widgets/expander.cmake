list(APPEND KALVO_UI_SOURCES
  common_widgets/expander.cpp common_widgets/expander.h
)
