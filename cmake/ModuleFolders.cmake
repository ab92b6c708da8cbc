# The subsystem folders of each module library's src/, lowest first: the order the layering check holds
# inside a library (CONTRIBUTING.md, "Subsystem folders", says why). Folders on one line are peers: neither
# includes the other. A file of a folder includes headers of its own folder and of folders on earlier lines
# only; the root of src/ (the registration pass and the wiring of the hooks) stands above every folder. A
# folder that is not listed here is refused until it is given its place.
#
# A public header (PublicInterfaces/) belongs to the folder of the library source of the same name.
set(KORVtiDLL_folders
  "session interfaces"               # the PDM session layer; the identities of the declared interfaces
  "items"                            # document items, their properties, PDM identity and state
  "display mapping"                  # what reads items: state display; attribute mapping
  "open"                             # the roads: open from the PDM, document initialisation, New From
  "save"                             #   the save road
  "lifecycle"                        #   check in, release, check out, undo check out, check out on the fly
  "refresh"                          #   global refresh
  "automation bulk report"           # what drives the roads: automation objects, bulk loading, XML report
  "engine")                          # the engine, its provider, the host-event subscriber, the PDM events
set(KORVtiCommands_folders
  "base"                             # the progress task and the state-command base
  "connection open save lifecycle screens refresh report bulk scripts options")  # one family each
set(KORVtiLargeAssembly_folders
  "wip"                              # the work in progress
  "commands")                        # its commands
