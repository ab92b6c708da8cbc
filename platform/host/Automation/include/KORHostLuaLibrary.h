// The `host` table of scripts: what a person does in the host, as functions (documents, products, picking
// elements, commands by name, answers to windows, the event loop, the journal).
#pragma once

struct lua_State;

// Installs the global `host` and the global `app` (the application object). Needs the automation bridge.
//
//   host.new(type) / host.open(path)            a document object (File > New, File > Open); type "Part"...
//   host.save(doc) / host.save_as(doc, path [, type]) / host.close(doc)
//   host.set_property(doc, name, value)         a document property, as the properties dialog sets it
//   host.add_component(product, component [, name])  an instance of a document in a product; its name
//   host.select(path...)                        picks an element (names from the root) for the command
//                                               waiting for one; the command's name
//   host.command(name)                          starts a command by header id or class name; its name
//   host.commands()                             the names of the commands running
//   host.command_headers()                      the identifiers of the available command headers
//   host.temp_folder([prefix])                  a new, empty folder under the temporary folder
//   host.answer(window, button [, steps])       queues the answer to the next showing of that window;
//   host.standing_answer(window, button [, steps])  the answer to every showing while its queue is empty;
//                                               steps: {select=ctl, lines={2}}, {check=ctl, on=true},
//                                               {type=ctl, text=...}, {choose=radio}, {files={...}},
//                                               {push=button}
//   host.pump() / host.settle() / host.advance(ms)  the event loop: run what is due; run until idle,
//                                               moving the clock to each time-out; move the clock
//   host.journal() / host.journal_text() / host.clear_journal()  the UI journal, as lines
void KORLuaOpenHost(lua_State* L);
