kalvo_add_test(test_colors CORE utils/test_colors.cpp)
