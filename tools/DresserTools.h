#pragma once

#include <iosfwd>

namespace CLI {
class App;
}

// The dresser's authoring commands of rimeway-edit, and the pictures of the interface:
//   set-names SCENE    names and ids every option of the scene's dresser after its model
//   set-icons SCENE    points every option's icon at the picture named after its model
//   draw-icons SCENE   draws those pictures, each model seen from the front
//   draw-sprites       draws the interface's pictures (markers, emojis, ribbon, buttons, logo)
// AddDresserTools adds them before parsing; RunDresserTools then runs the one that was parsed and
// returns its exit code (0 done, 2 bad input), or -1 when none of them was.
void AddDresserTools(CLI::App& app);
int RunDresserTools(std::ostream& out, std::ostream& err);
