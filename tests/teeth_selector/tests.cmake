kalvo_add_test(test_svg_path_parser CORE teeth_selector/test_svg_path_parser.cpp)
kalvo_add_test(test_teeth_document CORE teeth_selector/test_teeth_document.cpp)
kalvo_add_test(test_teeth_selector UI teeth_selector/test_teeth_selector.cpp)
kalvo_add_test(test_iso_to_textual_notation CORE teeth_selector/test_iso_to_textual_notation.cpp)
kalvo_add_test(test_dental_chart UI teeth_selector/test_dental_chart.cpp)
# Not a test: saves pictures of the dental chart (scripts/dental-chart-screenshots.sh).
add_executable(dental_chart_screenshot tools/dental_chart_screenshot.cpp)
target_link_libraries(dental_chart_screenshot PRIVATE kalvo_ui Qt6::Test)
