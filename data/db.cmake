# The shipped word database db/tvmot.db, built from ref.tsv and mots.txt.
add_executable(tavelin_mkdb ${CMAKE_CURRENT_LIST_DIR}/mkdb.cpp)
target_link_libraries(tavelin_mkdb PRIVATE tavelin_worddb)

# The program folder's copy is used (and may be changed) by the program run in
# place and by the tests; the installed one is a pristine copy.
set(TAVELIN_WORD_DB ${TAVELIN_APPDIR}/db/tvmot.db)
set(TAVELIN_WORD_DB_INSTALL ${CMAKE_CURRENT_BINARY_DIR}/tvmot.db)
add_custom_command(
  OUTPUT ${TAVELIN_WORD_DB} ${TAVELIN_WORD_DB_INSTALL}
  COMMAND tavelin_mkdb ${CMAKE_CURRENT_LIST_DIR}/ref.tsv ${CMAKE_CURRENT_LIST_DIR}/mots.txt
          ${TAVELIN_WORD_DB_INSTALL}
  COMMAND ${CMAKE_COMMAND} -E copy ${TAVELIN_WORD_DB_INSTALL} ${TAVELIN_WORD_DB}
  DEPENDS tavelin_mkdb ${CMAKE_CURRENT_LIST_DIR}/ref.tsv ${CMAKE_CURRENT_LIST_DIR}/mots.txt
  COMMENT "Base de mots db/tvmot.db"
  VERBATIM)
add_custom_target(tavelin_db DEPENDS ${TAVELIN_WORD_DB} ${TAVELIN_WORD_DB_INSTALL})
add_dependencies(tavelin_data tavelin_db)
install(FILES ${TAVELIN_WORD_DB_INSTALL} DESTINATION ${TAVELIN_DATADIR}/db)
