# The photo grid gallery and the pulsing border of the viewer's play button.
list(APPEND KALVO_UI_SOURCES
  common_widgets/border_color_transition.cpp common_widgets/border_color_transition.h
  common_widgets/gallery_tile.cpp common_widgets/gallery_tile.h
  common_widgets/grid_gallery.cpp common_widgets/grid_gallery.h
)
list(APPEND KALVO_UI_RESOURCE_FILES
  ${PROJECT_SOURCE_DIR}/assets/images/missing.png
  ${PROJECT_SOURCE_DIR}/assets/icons/play.svg
  ${PROJECT_SOURCE_DIR}/assets/icons/broken_image.svg
)
