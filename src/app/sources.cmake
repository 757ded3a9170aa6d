list(APPEND KALVO_UI_SOURCES
  app/kalvo_application.h
)
