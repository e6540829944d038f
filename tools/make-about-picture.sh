#!/bin/sh
# Draws the picture of the About box (data/about.jpg): a dark dashboard with a round gauge,
# the program's name and a thin accent line. Run once from the project root; the result is
# committed, so the build does not need ImageMagick.
set -eu
out="${1:-data/about.jpg}"
font="/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
convert -size 618x490 gradient:'#2a2f38-#0d0f13' \
  -fill none -stroke '#3a414d' -strokewidth 2 -draw "roundrectangle 20,20 598,470 18,18" \
  -fill '#15181e' -stroke '#5c6675' -strokewidth 6 -draw "circle 309,200 309,60" \
  -fill none -stroke '#e8a33d' -strokewidth 10 -draw "arc 179,70 439,330 150,390" \
  -stroke '#8a93a3' -strokewidth 3 \
  -draw "line 309,200 309,82" -draw "line 309,200 207,259" -draw "line 309,200 411,259" \
  -draw "line 309,200 207,141" -draw "line 309,200 411,141" \
  -fill '#15181e' -stroke none -draw "circle 309,200 309,90" \
  -stroke '#ff5a36' -strokewidth 6 -draw "line 309,200 385,128" \
  -fill '#ff5a36' -stroke none -draw "circle 309,200 309,186" \
  -fill '#e8a33d' -draw "rectangle 60,372 558,375" \
  -font "$font" -pointsize 52 -fill '#f2f2f2' -gravity north -annotate +0+388 'Quillbrook 4' \
  -quality 90 -sampling-factor 2x2 -strip "$out"
