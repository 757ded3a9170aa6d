kalvo_add_test(test_store CORE core/test_store.cpp)
