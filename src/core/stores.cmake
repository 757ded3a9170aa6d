# Record stores: the generic in-memory store, the table-backed store and the
# LAN client seam they forward through.
list(APPEND KALVO_CORE_SOURCES
  core/store.h
  core/offline_store.h
  core/lan_client_hooks.cpp core/lan_client_hooks.h
)
