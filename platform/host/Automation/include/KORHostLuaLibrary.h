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
//   host.select(step...)                        picks an element for the command waiting for one: the
//                                               path from the root, each step a name or an object;
//                                               answers the name of the agent that took it
//   host.command(name)                          starts a command by header id or class name; its name
//   host.commands()                             the names of the commands running
//   host.command_headers()                      the identifiers of the available command headers
//   host.temp_folder([prefix])                  a new, empty folder under the temporary folder
//   host.answer(window, answer)                 queues the answer to the next showing of that window, in
//                                               the journal's text form: "select Types [2], check Box, OK"
//   host.standing_answer(window [, answer])     the answer to every showing while its queue is empty;
//                                               without an answer, clears it
//   host.pump() / host.settle() / host.advance(ms)  the event loop: run what is due; run until idle,
//                                               moving the clock to each time-out; move the clock
//   host.tree(doc)                              the document's tree as drawn: nodes {depth, kind, name, mask,
//                                               masks, short_help}, parent before children
//   host.journal() / host.journal_text() / host.clear_journal()  the UI journal, as lines
void KORLuaOpenHost(lua_State* L);
