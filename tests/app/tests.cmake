kalvo_add_test(test_routes CORE app/test_routes.cpp)
kalvo_add_test(test_panel_screen UI app/test_panel_screen.cpp app/row_store.h)
kalvo_add_test(test_shell_controls UI app/test_shell_controls.cpp)
