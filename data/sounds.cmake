# The shipped sounds: wav/ (one file per row of table ref, from the word
# database) and qrm/qrm1.wav to qrm3.wav, made by Tavelin's own synthesis.
add_executable(tavelin_mksounds ${CMAKE_CURRENT_LIST_DIR}/mksounds.cpp)
target_link_libraries(tavelin_mksounds PRIVATE tavelin_worddb)

if(NOT TAVELIN_WORD_DB)
  set(TAVELIN_WORD_DB ${TAVELIN_APPDIR}/db/tvmot.db)
endif()
set(TAVELIN_SOUNDS_STAMP ${CMAKE_CURRENT_BINARY_DIR}/sounds.stamp)
set(TAVELIN_QRM_FILES ${TAVELIN_APPDIR}/qrm/qrm1.wav ${TAVELIN_APPDIR}/qrm/qrm2.wav
    ${TAVELIN_APPDIR}/qrm/qrm3.wav)
add_custom_command(
  OUTPUT ${TAVELIN_SOUNDS_STAMP} ${TAVELIN_QRM_FILES}
  COMMAND tavelin_mksounds ${TAVELIN_WORD_DB} ${TAVELIN_APPDIR}/wav ${TAVELIN_APPDIR}/qrm
  COMMAND ${CMAKE_COMMAND} -E touch ${TAVELIN_SOUNDS_STAMP}
  DEPENDS tavelin_mksounds ${TAVELIN_WORD_DB}
  COMMENT "Sons des caractères (wav/) et parasites (qrm/)"
  VERBATIM)
add_custom_target(tavelin_sounds DEPENDS ${TAVELIN_SOUNDS_STAMP})
if(TARGET tavelin_db)
  add_dependencies(tavelin_sounds tavelin_db)
endif()
add_dependencies(tavelin_data tavelin_sounds)

install(DIRECTORY ${TAVELIN_APPDIR}/wav/ DESTINATION ${TAVELIN_DATADIR}/wav
        FILES_MATCHING PATTERN "*.wav")
install(FILES ${TAVELIN_QRM_FILES} DESTINATION ${TAVELIN_DATADIR}/qrm)
