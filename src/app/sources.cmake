list(APPEND KALVO_CORE_SOURCES
  app/route.h
  app/route_loaders.cpp app/route_loaders.h
  app/screen_registry.cpp app/screen_registry.h
  app/app_notification.h
  app/panel_tab.h
  app/panel_subject.h
  app/panel_store.h
  app/panel.cpp app/panel.h
  app/panel_tab_rules.cpp app/panel_tab_rules.h
  app/routes.cpp app/routes.h
  app/data_table_panels.cpp app/data_table_panels.h
  core/record_access.h
  common_widgets/record_title.h
)
list(APPEND KALVO_UI_SOURCES
  app/kalvo_application.h
  app/key_info.cpp app/key_info.h
  app/panel_resize_drag.cpp app/panel_resize_drag.h
  app/panel_resize_strip.cpp app/panel_resize_strip.h
  app/panel_tab_strip.cpp app/panel_tab_strip.h
  app/panel_header.cpp app/panel_header.h
  app/panel_bottom_controls.cpp app/panel_bottom_controls.h
  app/panel_switcher.cpp app/panel_switcher.h
  app/panel_screen.cpp app/panel_screen.h
  app/network_actions.cpp app/network_actions.h
  app/route_screen.cpp app/route_screen.h
)
