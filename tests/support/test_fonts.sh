# The fonts that the tests' offscreen platform draws with under Windows (Wine's, or the
# Windows job's): Debian's DejaVu and Nanum faces. Source this file.
test_font_dirs=(/usr/share/fonts/truetype/dejavu /usr/share/fonts/truetype/nanum)
