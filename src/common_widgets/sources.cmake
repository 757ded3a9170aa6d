# Shared view elements. Logic without widgets builds into kalvo_core.
list(APPEND KALVO_CORE_SOURCES
  utils/merge_sort.h
  common_widgets/data_table_item.h
  common_widgets/data_table_search.cpp common_widgets/data_table_search.h
  common_widgets/data_table_sort_key.cpp common_widgets/data_table_sort_key.h
  common_widgets/data_table_state.cpp common_widgets/data_table_state.h
)
