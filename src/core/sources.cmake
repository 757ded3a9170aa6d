list(APPEND KALVO_CORE_SOURCES
  core/delivery_queue.cpp core/delivery_queue.h
  core/delivering_application.h
  core/errors.cpp core/errors.h
  core/pending.cpp core/pending.h
  core/stream.h
  core/observable.h
  core/observable_dict.h
  core/m_stream_builder.cpp core/m_stream_builder.h
)
