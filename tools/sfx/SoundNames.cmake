# The sounds tools/sfx makes, one WAV file each: the desktop build (CMakeLists.txt
# here) and the web build (web/CMakeLists.txt) package the same list.
set(KESTRUNE_SOUND_NAMES button launch pin1 pin2 pin3 wheel cup1 cup2 cup3 cup4 cup5 cup6 cup7 cup8 exit buff layout
  gameover reward coin stage unlock piece music)
