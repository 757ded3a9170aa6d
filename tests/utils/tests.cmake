kalvo_add_test(test_colors CORE utils/test_colors.cpp)
kalvo_add_test(test_seams CORE utils/test_seams.cpp)
