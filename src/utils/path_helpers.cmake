# Path-component checks, the picked-file name hash and stack traces.
list(APPEND KALVO_CORE_SOURCES
  utils/path_component.cpp utils/path_component.h
  utils/simple_hash.cpp utils/simple_hash.h
  utils/stack_trace.cpp utils/stack_trace.h
)
