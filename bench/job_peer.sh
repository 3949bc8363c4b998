#!/usr/bin/env bash
# job_peer.sh PICTURE: the work of the reference job by ordinary tools at their default settings, in the current folder.
set -euo pipefail
picture=$1

# logo SIZE FILE: "!" stretches the picture to the size, as the library does.
logo() { vipsthumbnail "$picture" --size "$1!" --output "$PWD/$2"; }

mkdir logos
logo 800x480 logo.jpg
logo 800x480 'logos/default.png[palette]'
logo 1024x600 logos/Q8.ppm
logo 1280x800 logos/MV.ppm
logo 1920x1080 logos/TL508.jpg
logo 1024x600 'logos/Q5.png[palette]'

zip --quiet logo.zip logo.jpg
# Any key and vector will do. Given outright, they spare the peer a key derivation.
tar --create logos | gzip | openssl enc -aes-256-cfb -K "$(printf %064d 1)" -iv "$(printf %032d 1)" -out logos.enc
