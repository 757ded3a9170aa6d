# The data table. Its state and logic have no widgets and build into kalvo_core.
list(APPEND KALVO_CORE_SOURCES
  utils/merge_sort.h
  common_widgets/data_table_item.h
  common_widgets/data_table_search.cpp common_widgets/data_table_search.h
  common_widgets/data_table_sort_key.cpp common_widgets/data_table_sort_key.h
  common_widgets/data_table_state.cpp common_widgets/data_table_state.h
  common_widgets/open_panels.cpp common_widgets/open_panels.h
)
list(APPEND KALVO_UI_SOURCES
  common_widgets/archive_selected.cpp common_widgets/archive_selected.h
  common_widgets/data_table.cpp common_widgets/data_table.h
  common_widgets/data_table_action.h
  common_widgets/data_table_binding.cpp common_widgets/data_table_binding.h
  common_widgets/data_table_command_button.cpp common_widgets/data_table_command_button.h
  common_widgets/data_table_hooks.h
  common_widgets/data_table_list_controller.cpp common_widgets/data_table_list_controller.h
  common_widgets/data_table_pagination.cpp common_widgets/data_table_pagination.h
  common_widgets/data_table_pill.cpp common_widgets/data_table_pill.h
  common_widgets/data_table_row.cpp common_widgets/data_table_row.h
  common_widgets/data_table_search_field.cpp common_widgets/data_table_search_field.h
  common_widgets/data_table_title_cell.cpp common_widgets/data_table_title_cell.h
)
