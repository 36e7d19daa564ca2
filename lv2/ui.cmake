# --- UI --- the editor as a ui:X11UI: the CLAP edition's editor object, window and pump
# with the LV2 host's features in place of the CLAP GUI extension.
add_library(ostrel_eq_lv2_ui MODULE ui.cpp ui_editor.cpp ui_features.cpp)
target_include_directories(ostrel_eq_lv2_ui PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(ostrel_eq_lv2_ui PRIVATE oeq_editor_x11 oeq_gui oeq_match oeq_vmx oeq_prefs oeq_assets oeq_core oeq_dsp oeq_lv2_feed)
set_target_properties(ostrel_eq_lv2_ui PROPERTIES
  OUTPUT_NAME ostrel-eq-ui
  PREFIX ""
  LIBRARY_OUTPUT_DIRECTORY ${OEQ_LV2_BUNDLE}
  LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui.map)
# Only lv2ui_descriptor leaves the library.
target_link_options(ostrel_eq_lv2_ui PRIVATE
  -Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/ui.map -Wl,--no-undefined -Wl,-z,defs)
add_dependencies(ostrel_eq_lv2_bundle ostrel_eq_lv2_ui)
