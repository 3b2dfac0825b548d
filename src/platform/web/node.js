// Runs before the game under node: the game reads its RIMEWAY_* settings (content folder, data
// folder) from the real environment, as the desktop build does.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  for (var name in process.env) {
    if (name.indexOf('RIMEWAY_') === 0) ENV[name] = process.env[name];
  }
});
