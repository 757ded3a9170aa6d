list(APPEND KALVO_CORE_SOURCES
  services/url_opener/url_opener.cpp services/url_opener/url_opener.h
)
