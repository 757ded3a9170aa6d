# The text element of the views.
list(APPEND KALVO_UI_SOURCES
  common_widgets/txt.cpp common_widgets/txt.h
)
