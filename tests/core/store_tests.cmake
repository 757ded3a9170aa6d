kalvo_add_test(test_store CORE core/test_store.cpp)
kalvo_add_test(test_current_user CORE core/test_current_user.cpp)
