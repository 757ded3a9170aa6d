kalvo_add_test(test_txt UI common_widgets/test_txt.cpp)
# Not a test: saves screenshots of Txt labels (scripts/txt-screenshots.sh).
add_executable(txt_screenshot tools/txt_screenshot.cpp)
target_link_libraries(txt_screenshot PRIVATE kalvo_ui)
