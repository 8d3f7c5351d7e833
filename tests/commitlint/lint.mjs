// commitlint's verdicts on many messages in one process, through its JavaScript API, with the
// options that @commitlint/cli 20.5 builds from the loaded configuration (cli.js: the parser
// options of the parser preset, ignores, defaultIgnores), so that each verdict is the one
// `commitlint --from A --to B` gives for the same message.
//
// Usage: node lint.mjs MESSAGES_JSON CONFIG_DIR...
//   MESSAGES_JSON: a file holding a JSON array of message strings.
//   CONFIG_DIR: where a configuration is searched, as commitlint's --cwd; it must see a
//               node_modules that holds @commitlint/config-conventional.
// Writes a JSON object with, for each CONFIG_DIR, the loaded rules, whether the default
// ignores hold, and "verdicts": one [errors, warnings] pair per message, each a list of rule
// names. A message that is only white space, which the command line refuses as "[input] is
// required", gives [["input-required"], []].
import { readFileSync } from "node:fs";
import load from "@commitlint/load";
import lint from "@commitlint/lint";

const [messagesFile, ...configDirs] = process.argv.slice(2);
const messages = JSON.parse(readFileSync(messagesFile, "utf8"));

// The options that cli.js gives lint() for a loaded configuration.
function optionsOf(loaded) {
  const opts = { parserOpts: {}, plugins: {}, ignores: [], defaultIgnores: true };
  const preset = loaded.parserPreset;
  if (typeof preset === "object" && typeof preset.parserOpts === "object") {
    opts.parserOpts = preset.parserOpts;
  }
  if (loaded.plugins) opts.plugins = loaded.plugins;
  if (loaded.ignores) opts.ignores = loaded.ignores;
  if (loaded.defaultIgnores === false) opts.defaultIgnores = false;
  return opts;
}

async function verdicts(rules, opts) {
  const out = [];
  for (const message of messages) {
    if (message.trim() === "") {
      out.push([["input-required"], []]);
      continue;
    }
    const result = await lint(message, rules, opts);
    out.push([result.errors.map((e) => e.name), result.warnings.map((w) => w.name)]);
  }
  return out;
}

// Configurations that load to the same rules and options (one in each file form) are linted
// once.
const byLoaded = new Map();
const results = {};
for (const dir of configDirs) {
  const loaded = await load({}, { cwd: dir });
  const opts = optionsOf(loaded);
  const key = JSON.stringify([loaded.rules, opts]);
  if (!byLoaded.has(key)) byLoaded.set(key, await verdicts(loaded.rules, opts));
  results[dir] = { rules: loaded.rules, defaultIgnores: opts.defaultIgnores, verdicts: byLoaded.get(key) };
}
process.stdout.write(JSON.stringify(results));
