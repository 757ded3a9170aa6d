# The tooth chart: its document, the path reader and tooth loading (no
# widgets), and the chart control.
list(APPEND KALVO_CORE_SOURCES
  teeth_selector/svg_path_parser.cpp teeth_selector/svg_path_parser.h
  teeth_selector/tooth.cpp teeth_selector/tooth.h
  teeth_selector/tooth_set.cpp teeth_selector/tooth_set.h
  teeth_selector/load_teeth.cpp teeth_selector/load_teeth.h
  teeth_selector/tooth_border.cpp teeth_selector/tooth_border.h
  teeth_selector/iso_to_textual_notation.cpp teeth_selector/iso_to_textual_notation.h
  teeth_selector/dental_chart_patient.h
)
list(APPEND KALVO_CORE_RESOURCE_FILES
  ${PROJECT_SOURCE_DIR}/assets/teeth/teeth.svg
)
list(APPEND KALVO_UI_SOURCES
  teeth_selector/text_style.h
  teeth_selector/teeth_selector_parameters.h
  teeth_selector/tooth_view.cpp teeth_selector/tooth_view.h
  teeth_selector/tooth_tooltip.cpp teeth_selector/tooth_tooltip.h
  teeth_selector/teeth_selector.cpp teeth_selector/teeth_selector.h
  teeth_selector/tooth_note_card.cpp teeth_selector/tooth_note_card.h
  teeth_selector/tooth_note_pointer.cpp teeth_selector/tooth_note_pointer.h
  teeth_selector/dental_chart.cpp teeth_selector/dental_chart.h
)
