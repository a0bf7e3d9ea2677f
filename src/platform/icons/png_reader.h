#pragma once
// PNG files read by Qt's own PNG reader straight away. To read a picture
// file Qt first asks every image-format plugin whether it reads the file's
// format, loading each plugin and the libraries it needs (TIFF, WebP, MNG,
// JPEG, ...) to ask, even for a format it reads itself; the first PNG icon
// painted would load them all. With this reader installed a ".png" file goes
// to it directly; every other format is found as before.

// Installs the reader for the whole program (before the first picture is
// read; installing it again does nothing).
void InstallPngReader();
