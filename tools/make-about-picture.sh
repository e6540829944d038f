#!/bin/sh
# Draws the picture of the About box: a dark dashboard with a round gauge, the program's name and
# a thin accent line, at 1, 2 and 4 times the 309 x 245 pixels it is shown in at 100 %
# (data/about.jpg, data/about@2x.jpg, data/about@4x.jpg). The program decodes the smallest of them
# that holds the pixels the screen needs, with libjpeg's scaled decoding in between, so that the
# picture is sharp at any scale and costs no more at 100 % than a picture of that size alone.
# Run once from the project root; the results are committed, so the build does not need
# ImageMagick.
set -eu
dir="${1:-data}"
font="/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

draw() {  # draw SCALE FILE
  scale="$1"
  # Coordinates are given for twice the shown size; p scales them to the picture's.
  p() { echo $(( $1 * scale / 2 )); }
  convert -size "$(p 618)x$(p 490)" gradient:'#2a2f38-#0d0f13' \
    -fill none -stroke '#3a414d' -strokewidth "$(p 2)" \
    -draw "roundrectangle $(p 20),$(p 20) $(p 598),$(p 470) $(p 18),$(p 18)" \
    -fill '#15181e' -stroke '#5c6675' -strokewidth "$(p 6)" -draw "circle $(p 309),$(p 200) $(p 309),$(p 60)" \
    -fill none -stroke '#e8a33d' -strokewidth "$(p 10)" -draw "arc $(p 179),$(p 70) $(p 439),$(p 330) 150,390" \
    -stroke '#8a93a3' -strokewidth "$(p 3)" \
    -draw "line $(p 309),$(p 200) $(p 309),$(p 82)" -draw "line $(p 309),$(p 200) $(p 207),$(p 259)" \
    -draw "line $(p 309),$(p 200) $(p 411),$(p 259)" \
    -draw "line $(p 309),$(p 200) $(p 207),$(p 141)" -draw "line $(p 309),$(p 200) $(p 411),$(p 141)" \
    -fill '#15181e' -stroke none -draw "circle $(p 309),$(p 200) $(p 309),$(p 90)" \
    -stroke '#ff5a36' -strokewidth "$(p 6)" -draw "line $(p 309),$(p 200) $(p 385),$(p 128)" \
    -fill '#ff5a36' -stroke none -draw "circle $(p 309),$(p 200) $(p 309),$(p 186)" \
    -fill '#e8a33d' -draw "rectangle $(p 60),$(p 372) $(p 558),$(p 375)" \
    -font "$font" -pointsize "$(p 52)" -fill '#f2f2f2' -gravity north -annotate "+0+$(p 388)" 'Quillbrook 4' \
    -quality 90 -sampling-factor 2x2 -strip "$2"
}

draw 1 "$dir/about.jpg"
draw 2 "$dir/about@2x.jpg"
draw 4 "$dir/about@4x.jpg"
