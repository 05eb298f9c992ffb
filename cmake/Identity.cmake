# Who distributes Quiravel and under which terms; the metadata in data/ and the package name them.
set(QV_CONTACT "The Quiravel developers <dev@quiravel.org>")
# The terms the programs are distributed under: an SPDX identifier, and the text for the Debian
# copyright file (each line indented by one space, empty lines as " .").
set(QV_LICENSE "LicenseRef-proprietary" CACHE STRING "SPDX licence of Quiravel")
set(QV_LICENSE_TEXT " All rights reserved by the Quiravel developers." CACHE STRING "Licence text for the copyright file")
