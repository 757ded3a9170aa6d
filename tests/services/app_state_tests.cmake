kalvo_add_test(test_app_state CORE services/test_app_state.cpp)
