# Renders the program icon (SVG) to a square PNG: render.py SVG SIZE OUT.
# Uses librsvg and cairo through ctypes, so nothing beyond the system libraries is needed.
import ctypes, sys
rsvg = ctypes.CDLL("librsvg-2.so.2"); cairo = ctypes.CDLL("libcairo.so.2")
rsvg.rsvg_handle_new_from_file.restype = ctypes.c_void_p
rsvg.rsvg_handle_new_from_file.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
cairo.cairo_image_surface_create.restype = ctypes.c_void_p
cairo.cairo_create.restype = ctypes.c_void_p
cairo.cairo_create.argtypes = [ctypes.c_void_p]
cairo.cairo_scale.argtypes = [ctypes.c_void_p, ctypes.c_double, ctypes.c_double]
rsvg.rsvg_handle_render_cairo.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
cairo.cairo_surface_write_to_png.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
cairo.cairo_surface_flush.argtypes = [ctypes.c_void_p]
src, size, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
h = rsvg.rsvg_handle_new_from_file(src.encode(), None)
assert h
s = cairo.cairo_image_surface_create(0, size, size)  # CAIRO_FORMAT_ARGB32
c = cairo.cairo_create(s)
cairo.cairo_scale(c, size / 256.0, size / 256.0)
assert rsvg.rsvg_handle_render_cairo(h, c)
cairo.cairo_surface_flush(s)
assert cairo.cairo_surface_write_to_png(s, out.encode()) == 0
