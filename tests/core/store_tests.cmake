kalvo_add_test(test_store CORE core/test_store.cpp)
kalvo_add_test(test_current_user CORE core/test_current_user.cpp)
kalvo_add_test(test_offline_store CORE core/test_offline_store.cpp support/temporary_home.h)
target_link_libraries(test_offline_store PRIVATE SQLite::SQLite3)
