#include "shell/shell_state.h"

#include "console/console.h"

ShellState shell;

void setDisplayColor(ColorPair onColor, ColorPair onMonochrome) {
  const ColorPair pair = shell.videoSegment == monoSegment ? onMonochrome : onColor;
  console.setColor(pair.foreground, pair.background);
}
