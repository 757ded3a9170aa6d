list(APPEND KALVO_CORE_SOURCES
  app/startup_services.cpp app/startup_services.h
  app/startup_sequence.cpp app/startup_sequence.h
  app/clean_quit.cpp app/clean_quit.h
)
list(APPEND KALVO_UI_SOURCES
  app/window_manager.h
  app/widget_window_manager.cpp app/widget_window_manager.h
  app/main_window_setup.cpp app/main_window_setup.h
  app/kalvo_window.cpp app/kalvo_window.h
  app/tray_icon_host.h
  app/qt_tray_icon_host.cpp app/qt_tray_icon_host.h
  app/system_tray_service.cpp app/system_tray_service.h
  app/startup_failure.cpp app/startup_failure.h
  app/kalvo_startup.cpp app/kalvo_startup.h
)
list(APPEND KALVO_UI_RESOURCE_FILES ${PROJECT_SOURCE_DIR}/assets/app_icon.png)
list(APPEND KALVO_CORE_SOURCES
  app/layout_rules.cpp app/layout_rules.h
  app/record_openers.cpp app/record_openers.h
)
list(APPEND KALVO_UI_SOURCES
  app/keyboard_shortcuts.cpp app/keyboard_shortcuts.h
  app/bottom_nav_bar_button.cpp app/bottom_nav_bar_button.h
  app/bottom_nav_bar.cpp app/bottom_nav_bar.h
  app/app_bar.cpp app/app_bar.h
  app/navigation_pane.cpp app/navigation_pane.h
  app/navigation_menu.cpp app/navigation_menu.h
  app/kalvo_app.cpp app/kalvo_app.h
  app/kalvo_services.cpp app/kalvo_services.h
)
