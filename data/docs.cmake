# The help page and the sample texts are copied into the program folder, one
# build step per file, so that editing a source copies it again.
file(GLOB_RECURSE tavelin_doc_sources CONFIGURE_DEPENDS
     RELATIVE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/doc/*)
file(GLOB tavelin_text_sources CONFIGURE_DEPENDS
     RELATIVE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/textes/*.txt)

set(tavelin_doc_outputs)
foreach(rel IN LISTS tavelin_doc_sources tavelin_text_sources)
  set(src ${CMAKE_CURRENT_LIST_DIR}/${rel})
  set(dst ${TAVELIN_APPDIR}/${rel})
  get_filename_component(dst_dir ${dst} DIRECTORY)
  add_custom_command(
    OUTPUT ${dst}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dst_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${src} ${dst}
    DEPENDS ${src}
    COMMENT "Copie de ${rel}"
    VERBATIM)
  list(APPEND tavelin_doc_outputs ${dst})
endforeach()
add_custom_target(tavelin_docs DEPENDS ${tavelin_doc_outputs})
add_dependencies(tavelin_data tavelin_docs)

# Installed read-only copy; the per-user program folder is filled from it.
install(DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/doc/ DESTINATION ${TAVELIN_DATADIR}/doc)
install(DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/textes/ DESTINATION ${TAVELIN_DATADIR}/textes
        FILES_MATCHING PATTERN "*.txt")
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tavelin.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/tavelin.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
