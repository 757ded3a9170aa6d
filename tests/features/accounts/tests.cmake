kalvo_add_test(test_login_screen UI features/accounts/test_login_screen.cpp)
kalvo_add_test(test_initial_registration_screen UI features/accounts/test_initial_registration_screen.cpp)
kalvo_add_test(test_permissions_settings UI features/accounts/test_permissions_settings.cpp)
# Not a test: saves screenshots of the accounts screens into a folder.
add_executable(accounts_screenshots features/accounts/accounts_screenshots.cpp)
target_include_directories(accounts_screenshots PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(accounts_screenshots PRIVATE kalvo_ui Qt6::Test)
