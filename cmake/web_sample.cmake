# Writes the script the page opens with as a small script of its own (the page loads nothing
# but files beside it, and a file:// page may not read one as data): cmake -DSCRIPT=... -DOUT=...
file(READ ${SCRIPT} hex HEX)
get_filename_component(name ${SCRIPT} NAME)
file(WRITE ${OUT} "// The script the page opens with: ${name}, as bytes.\nwindow.braxoSample = { name: '${name}', hex: '${hex}' };\n")
