list(APPEND KALVO_CORE_SOURCES
  app/route.h
  app/route_loaders.cpp app/route_loaders.h
  app/screen_registry.cpp app/screen_registry.h
  app/app_notification.h
  app/panel_tab.h
  app/panel_subject.h
  app/panel_store.h
  app/panel.cpp app/panel.h
  core/record_access.h
  common_widgets/record_title.h
)
list(APPEND KALVO_UI_SOURCES
  app/kalvo_application.h
)
