-- What the example scripts share: the documents they build on disk, the connect step with the PDM's login
-- answered, the commands they run and what the user saw meanwhile. A script loads it with
--
--   local example = require("lib.korva_example")
--
-- (korva looks for required modules in the running script's folder first).

local example = {}

-- The script's argument `i`, `default` when it is not given or is "-".
function example.given(i, default)
  local value = arg[i]
  if value == nil or value == "-" then return default end
  return value
end

function example.exists(path)
  local file = io.open(path)
  if file then file:close() end
  return file ~= nil
end

-- The parts (`part_names`, else Plate and Pin) and the product `name` holding them, in `folder`, with the
-- product's drawing (one sheet, a front view of the product) when `with_drawing`. A part name may start with
-- a folder below `folder` ("a/Plate"), which must be there: the part's file goes into it. Nothing is built
-- when the last of them (the drawing, else the product) is there already. Answers that last document's path.
function example.build_product(folder, name, with_drawing, part_names)
  local docs = app.Documents
  local product_path = folder .. "/" .. name .. ".KORProduct"
  local last = with_drawing and folder .. "/" .. name .. ".KORDrawing" or product_path
  if example.exists(last) then return last end
  local parts = {}
  for _, number in ipairs(part_names or {"Plate", "Pin"}) do
    local doc = docs:Add("Part")
    doc.Product.PartNumber = number:match("[^/]+$")
    doc:SaveAs(folder .. "/" .. number .. ".KORPart")
    parts[#parts + 1] = doc
  end
  local assembly = docs:Add("Product")
  assembly.Product.PartNumber = name
  for _, doc in ipairs(parts) do assembly.Product:AddComponent(doc) end
  assembly:SaveAs(product_path)
  if with_drawing then
    local drawing = docs:Add("Drawing")
    drawing.Drawing:AddSheet("Sheet.1")
    drawing.Drawing:AddView("Sheet.1", "Front view", assembly)
    drawing:SaveAs(last)
    drawing:Close()
  end
  assembly:Close()
  for _, doc in ipairs(parts) do doc:Close() end
  print("Built " .. last)
  return last
end

-- Opens the document with what it points to and tells how many documents the session then holds.
function example.open(path)
  local docs = app.Documents
  local opened = docs:Open(path)
  print(("Opened %s: %d documents in session"):format(opened.Name, docs.Count))
  return opened
end

-- What the user saw since the mark (a count of journal lines): the windows shown, each with its text and
-- how it was answered.
function example.shown_since(mark)
  local lines = host.journal()
  local seen = {}
  for i = mark + 1, #lines do seen[#seen + 1] = lines[i] end
  return seen
end

-- Runs the command as a user starts it, says so, and lets the host settle.
function example.command(name)
  local started = host.command(name)
  print("The user runs " .. name .. (started ~= name and (" (started as " .. started .. ")") or "") .. ".")
  host.settle()
end

-- "KORVtiConnect" with the PDM's own login dialog answered as the user would type it (`login` "admin" when
-- not given).
function example.connect(password, login)
  host.answer("VantorelLogin", ('type Login "%s", type Password "%s", OK'):format(login or "admin", password))
  example.command("KORVtiConnect")
end

-- The commands of the PDM menu the life-cycle steps run, by step name, and what the user asks by each.
example.step_commands = {
  save = "KORVtiSave",
  checkin = "KORVtiLifeCycleRegister",
  release = "KORVtiLifeCycleApprove",
  newrelease = "KORVtiLifeCycleNewRelease",
  checkout = "KORVtiLifeCycleCheckOut",
  undo = "KORVtiLifeCycleUndoCheckOut",
}
example.step_purposes = {
  save = "saves it into the PDM with the documents it shows",
  checkin = "checks it in with what is below it",
  release = "releases it with what is below it",
  newrelease = "asks for a new revision of it, checked out",
  checkout = "checks it out to change it",
  undo = "undoes its check out",
}

-- Runs the steps in order, as a user drives them (examples/lifecycle.lua lists them): a command of
-- `example.step_commands` on the document named after its ":", a change of that document's description
-- ("change"), the nodes selected in a document's tree ("select:DOC=NODE,NODE", "select:" to clear), or the
-- answer to the next window of a name ("answer:WINDOW=ANSWER"). `defaults` gives the
-- document of each step named without one. After each step: what the user saw, `after(step)`, and what the
-- step changed in the session, the work `folder` and (with KORVA_PDM_SHOW) the PDM.
function example.run_steps(steps, defaults, after, folder)
  local docs = app.Documents
  local state = example.state(folder)
  example.tell_pdm_setup(state)
  for _, step in ipairs(steps) do
    local name, target = step:match("^([a-z]+):?(.*)$")
    local mark = example.mark()
    local before = state
    if name == "change" then
      local doc = docs:Item(target ~= "" and target or defaults.change)
      -- A change the document does not hold yet, so that the document is modified each time.
      local text = "changed after the new release"
      if doc.Product.Description == text then text = text .. ", again" end
      doc.Product.Description = text
      print(("Step %s: the user describes %s as %q and leaves the host idle."):format(step, doc.Name,
        doc.Product.Description))
      host.settle()
    elseif name == "select" then
      -- The nodes the user picks in a document's tree with the control key; the commands after it take them
      -- until the next select ("select:" alone clears the selection).
      local document, nodes = target:match("^([^=]*)=?(.*)$")
      local names = {}
      for node in nodes:gmatch("[^,]+") do names[#names + 1] = node end
      local count = document == "" and host.tree_select() or host.tree_select(docs:Item(document), table.unpack(names))
      print(("Step %s: %d node(s) selected"):format(step, count))
    elseif name == "answer" then
      local window, answer = target:match("^([^=]+)=(.+)$")
      assert(window, "no window=answer in " .. step)
      host.answer(window, answer)
      print(("Step %s: %s will be answered %s"):format(step, window, answer))
    else
      local command = example.step_commands[name]
      assert(command, "no step " .. tostring(step))
      local doc = docs:Item(target ~= "" and target or defaults[name])
      doc:Activate()
      print(("Step %s: the user runs %s on %s: it %s."):format(step, host.command(command), doc.Name,
        example.step_purposes[name]))
      host.settle()
    end
    example.tell_seen(mark, "  ")
    state = example.state(folder)
    if after then after(step) end
    example.tell_changes(before, state, "  ")
  end
end

-- The tree of the document as the host draws it, each node with the PDM state mask drawn over its icon and,
-- with `with_help`, the node's short help; each line starts with `indent`.
function example.print_tree(doc, indent, with_help)
  for _, node in ipairs(host.tree(doc)) do
    local mask = node.mask ~= "" and node.mask or "no PDM state"
    local help = with_help and (' (short help "%s")'):format(node.short_help) or ""
    print(("%s%s%s %s: %s%s"):format(indent, ("  "):rep(node.depth), node.kind, node.name, mask, help))
  end
end

-- The story: what the user saw and what each step changed, told in words. With KORVA_SHOW_JOURNAL=1 the
-- journal's own lines are printed too (the end-to-end tests read them).

example.show_journal = os.getenv("KORVA_SHOW_JOURNAL") == "1"

-- A mark in the journal: what was shown after it is what a step showed.
function example.mark() return #host.journal() end

local function quoted(text) return '"' .. text .. '"' end

-- The progress window's run as one story: its stages (a stage shown again is one stage), the objects each
-- went through and how it ended.
local function tell_progress(progress, indent)
  if #progress.stages == 0 then
    print(indent .. ("The progress window %s opened and closed: %s."):format(quoted(progress.title), progress.outcome))
    return
  end
  print(indent .. ("The progress window %s went through:"):format(quoted(progress.title)))
  local seen = {}
  for _, stage in ipairs(progress.stages) do
    local names, listed = {}, {}
    for _, object in ipairs(stage.objects) do
      if not listed[object] then names[#names + 1] = object end
      listed[object] = true
    end
    seen[stage.text:match("(%d+/%d+)") or stage.text] = true
    print(indent .. "  " .. stage.text .. (#names > 0 and (": " .. table.concat(names, ", ")) or ""))
  end
  -- The save's fifth stage sends the products' instance records, which korva keeps only when asked.
  if seen["4/5"] and not seen["5/5"] then
    print(indent .. '  (stage 5/5, the instance records, runs only when the setting "SaveInstanceData" keeps them;')
    print(indent .. "   korva's default keeps none)")
  end
  print(indent .. "It ended: " .. progress.outcome .. ".")
end

-- What the user saw since the mark, in words, each line starting with `indent`.
function example.tell_seen(mark, indent)
  indent = indent or "  "
  if example.show_journal then
    for _, line in ipairs(example.shown_since(mark)) do print(indent .. line) end
  end
  local progress
  for _, entry in ipairs(host.journal_entries(mark)) do
    if entry.kind == "progress" then
      if entry.event == "show" then
        progress = {title = entry.title, stages = {}}
      elseif progress and entry.event == "comment" then
        local last = progress.stages[#progress.stages]
        if not last or last.text ~= entry.text then progress.stages[#progress.stages + 1] = {text = entry.text, objects = {}} end
      elseif progress and entry.event == "object" and #progress.stages > 0 then
        local objects = progress.stages[#progress.stages].objects
        objects[#objects + 1] = entry.text
      elseif progress and entry.event == "end" then
        progress.outcome = entry.text
        tell_progress(progress, indent)
        progress = nil
      end
    elseif entry.kind == "statusbar" then
      print(indent .. ("The status bar's %s field reads %s."):format(entry.name, quoted(entry.text)))
    elseif entry.answer ~= "" then
      if entry.event ~= "answer" then
        print(indent .. ("The window %s asked: %s"):format(quoted(entry.title ~= "" and entry.title or entry.name), quoted(entry.text)))
      end
      print(indent .. "  " .. (entry.scripted and "answered " or "left to its default answer ") .. entry.answer .. ".")
    elseif entry.event == "refused" then
      print(indent .. ("%s %s refused: %s"):format(entry.kind, quoted(entry.title ~= "" and entry.title or entry.name), entry.text))
    elseif entry.event == "show" or entry.event == "modal" then
      local what = entry.text ~= "" and quoted(entry.text) or ""
      if entry.content ~= "" then what = what .. (what ~= "" and " " or "") .. "(" .. entry.content .. ")" end
      print(indent .. ("The window %s opened: %s"):format(quoted(entry.title ~= "" and entry.title or entry.name), what))
    else
      print(indent .. ("%s %s %s%s"):format(entry.kind, entry.event, quoted(entry.name),
        entry.text ~= "" and (": " .. entry.text) or ""))
    end
  end
end

-- A state mask of the tree in words: "I_MaskCheckedInNotLatestDirty" is "checked in, not the latest
-- revision, changed".
function example.mask_words(mask)
  if mask == nil or mask == "" then return "no PDM state" end
  local rest = mask:gsub("^I_Mask", "")
  local words
  for _, state in ipairs({{"CheckedIn", "checked in"}, {"CheckedOut", "checked out"}, {"Released", "released"},
                          {"Obsolete", "obsolete"}, {"New", "new"}}) do
    if rest:sub(1, #state[1]) == state[1] then
      words = state[2]
      rest = rest:sub(#state[1] + 1)
      break
    end
  end
  if not words then return mask end
  for _, mark in ipairs({{"NotLatest", "not the latest revision"}, {"Dirty", "changed"},
                         {"NotSynchronized", "not in step with the PDM"}, {"Locked", "locked"}}) do
    if rest:find(mark[1], 1, true) then words = words .. ", " .. mark[2] end
  end
  return words
end

-- What the PDM holds of documents (the objects with a file), from `vantorel-admin show` run by the command
-- that KORVA_PDM_SHOW names: per object its class, revision, state, file, vault file, who checked it out and
-- its links; and how many objects of its own set-up the installation holds (those without a file).
local function pdm_state()
  local show = os.getenv("KORVA_PDM_SHOW")
  if not show or show == "" then return nil end
  local listing = io.popen(show)
  if not listing then return nil end
  local state = {objects = {}, order = {}, setup = 0}
  local current
  for line in listing:lines() do
    local class, id, revision, rest = line:match("^  class %d+ %((.-)%) object (%d+) revision (%S+)(.*)$")
    if class then
      current = nil
      local file = rest:match(" file (%S+)")
      if file then
        current = {class = class, id = tonumber(id), revision = revision, latest = rest:find(" latest ") ~= nil,
                   state = rest:match(" state %d+ %((.-)%)") or "?", file = file, vault = rest:match(" vault (%S+)"),
                   holder = rest:match(" checked out by (%S+)"), links = {}}
        local key = id .. " " .. revision
        state.objects[key] = current
        state.order[#state.order + 1] = key
      else
        state.setup = state.setup + 1
      end
    elseif current then
      local behavior, child = line:match("^    link (%S+) to class %d+ object (%d+)")
      if behavior then current.links[#current.links + 1] = behavior .. " " .. child end
    end
  end
  listing:close()
  -- A drawing's sheet is the object of the drawing's file that the drawing links to.
  for _, object in pairs(state.objects) do
    for _, link in ipairs(object.links) do
      local child = link:match(" (%d+)$")
      for _, other in pairs(state.objects) do
        if tostring(other.id) == child and other.file == object.file then other.sheet = true end
      end
    end
  end
  return state
end

local function file_name(path) return path:match("([^/]+)$") end

local function pdm_name(object)
  return ("%s%s revision %s (object %d)"):format(file_name(object.file), object.sheet and "'s sheet" or "",
    object.revision, object.id)
end

-- The files of the folder: each one's size, time and whether its owner may write it.
local function folder_state(folder)
  local files = {}
  if not folder then return files end
  local listing = io.popen(("ls -l --time-style=+%%s.%%N %q 2>/dev/null"):format(folder))
  if not listing then return files end
  for line in listing:lines() do
    local mode, size, time, name = line:match("^(%S+)%s+%d+%s+%S+%s+%S+%s+(%d+)%s+(%S+)%s+(.+)$")
    if mode and mode:sub(1, 1) == "-" then files[name] = {writable = mode:sub(3, 3) == "w", size = size, time = time} end
  end
  listing:close()
  return files
end

-- What the session, the work folder and the PDM hold now.
function example.state(folder)
  local docs = app.Documents
  local state = {session = {}, names = {}, files = folder_state(folder), pdm = pdm_state()}
  for i = 1, docs.Count do
    local doc = docs:Item(i)
    local tree = host.tree(doc)
    state.names[#state.names + 1] = doc.Name
    state.session[doc.Name] = {mask = tree[1] and tree[1].mask or "", read_only = doc.ReadOnly, saved = doc.Saved}
  end
  return state
end

-- How many objects of its own set-up a fresh installation holds, told while it holds no document yet.
function example.tell_pdm_setup(state, indent)
  if state.pdm and #state.pdm.order == 0 then
    print((indent or "") .. ("The PDM installation holds %d objects of its own set-up (file types, the KORVA environment, a"):format(state.pdm.setup))
    print((indent or "") .. "project) and no document yet; `vantorel-admin show` lists them all.")
  end
end

-- What changed from `before` to `after`, in words: in the session, the work folder, the PDM and its vault.
function example.tell_changes(before, after, indent)
  indent = indent or "  "
  local told = false
  local function say(where, text)
    print(indent .. where .. ": " .. text)
    told = true
  end
  for _, name in ipairs(after.names) do
    local was, now = before.session[name], after.session[name]
    local changes = {}
    if not was then
      changes[#changes + 1] = "opened"
    else
      if was.mask ~= now.mask then
        changes[#changes + 1] = example.mask_words(now.mask) .. " (was " .. example.mask_words(was.mask) .. ")"
      end
      if was.read_only ~= now.read_only then changes[#changes + 1] = now.read_only and "now read-only" or "now writable" end
      if was.saved ~= now.saved then changes[#changes + 1] = now.saved and "saved" or "modified" end
    end
    if #changes > 0 then say("In session, " .. name, table.concat(changes, ", ")) end
  end
  local names = {}
  for name in pairs(after.files) do names[#names + 1] = name end
  for name in pairs(before.files) do if not after.files[name] then names[#names + 1] = name end end
  table.sort(names)
  for _, name in ipairs(names) do
    local was, now = before.files[name], after.files[name]
    local changes = {}
    if not now then
      changes[#changes + 1] = "removed"
    elseif not was then
      changes[#changes + 1] = "written"
    else
      if was.time ~= now.time or was.size ~= now.size then changes[#changes + 1] = "written again" end
      if was.writable ~= now.writable then changes[#changes + 1] = now.writable and "made writable" or "made read-only" end
    end
    if now and not was and not now.writable then changes[#changes + 1] = "read-only" end
    if #changes > 0 then say("In the work folder, " .. name, table.concat(changes, ", ")) end
  end
  if before.pdm and after.pdm then
    for _, key in ipairs(after.pdm.order) do
      local was, now = before.pdm.objects[key], after.pdm.objects[key]
      local changes = {}
      if not was then
        changes[#changes + 1] = "made, " .. now.state .. (now.holder and (" by " .. now.holder) or "")
        if #now.links > 0 then changes[#changes + 1] = #now.links .. " link(s) below it" end
      else
        if was.state ~= now.state then
          changes[#changes + 1] = now.state .. (now.holder and (" by " .. now.holder) or "") .. " (was " .. was.state .. ")"
        end
        if was.latest and not now.latest then changes[#changes + 1] = "no longer the latest revision" end
        if #was.links ~= #now.links then changes[#changes + 1] = #now.links .. " link(s) below it (were " .. #was.links .. ")" end
      end
      if now.vault and (not was or was.vault ~= now.vault) then
        changes[#changes + 1] = "its file copied into the vault as " .. now.vault:match("([^/]+/[^/]+)$")
      end
      if #changes > 0 then say("In the PDM, " .. pdm_name(now), table.concat(changes, ", ")) end
    end
  end
  if not told then print(indent .. "Nothing changed in the session, the work folder or the PDM.") end
end

return example
