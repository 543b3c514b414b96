# Every test of the Windows backend asks cmake/wine-run for a display and a sound output.
# One at a time: the Wine server shared by the test programs keeps one foreground window
# for all of them, so two dialogs opening at once would take the activation from each other.
if(platform_win32_tests_TESTS)
  set_tests_properties(${platform_win32_tests_TESTS} PROPERTIES
    ENVIRONMENT "ZORVIK_WINE_DISPLAY=xvfb;ZORVIK_WINE_AUDIO=null" RESOURCE_LOCK wine_display)
endif()
