-- A mastering session in Ardour 7, headless, as ardour_session_test.cpp drives it:
--
--   ardour7-lua ardour_session.lua SESSION_DIR NOISE_WAV FRAMES EXPORT_DIR URI INDEX=VALUE... [phase=linear] [kept=ID:VALUE,...]
--   ardour7-lua ardour_session.lua SESSION_DIR NOISE_WAV FRAMES EXPORT_DIR URI preset=PRESET_URI [phase=linear]
--
-- A new 48 kHz session with a stereo track "Noise" feeding the master bus, the plug-in
-- URI (one with stereo in and out) on the master bus with the given controls set (by
-- control index), or with a preset loaded as Ardour's preset menu loads it, saved and
-- closed; with phase=linear, the plug-in's saved state put in the linear mode, as the
-- editor's LINEAR key leaves it; with kept=…, B holding those values (A heard), as the editor's
-- A/B leaves the state; the noise file placed on the track; the session reopened, the plug-in's
-- values printed, the track's range exported through it as 32-bit float WAV, and with kept=…
-- the session saved again and the kept setting the plug-in gave Ardour printed.
-- Everything the test checks is printed as "key value..." lines.

local dir, wav, frames, export_dir, URI = arg[1], arg[2], tonumber(arg[3]), arg[4], arg[5]
assert(dir and wav and frames and export_dir and URI,
	"usage: SESSION_DIR NOISE_WAV FRAMES EXPORT_DIR URI INDEX=VALUE... | preset=PRESET_URI")
local settings, preset_uri, phase, kept = {}, nil, nil, nil
for i = 6, #arg do
	local k, v = arg[i]:match("^(%d+)=(.+)$")
	if k then
		settings[#settings + 1] = { tonumber(k), tonumber(v) }
	elseif arg[i]:match("^phase=") then
		phase = arg[i]:match("^phase=(.+)$")
	elseif arg[i]:match("^kept=") then
		-- The state's kept lines, "B ID VALUE" each, as a Turtle string.
		kept = ""
		for id, v in arg[i]:match("^kept=(.+)$"):gmatch("(%d+):([^,]+)") do
			kept = kept .. "B " .. id .. " " .. v .. "\\n"
		end
	else
		preset_uri = arg[i]:match("^preset=(.+)$")
		assert(preset_uri, "neither INDEX=VALUE nor preset=URI: " .. arg[i])
	end
end

-- The plug-in's input controls as "KEY INDEX VALUE LABEL" lines.
local function print_params(key, processor, plugin)
	for i = 0, plugin:parameter_count() - 1 do
		-- Arguments passed by reference come back in a table after the result.
		local port, refs = plugin:nth_parameter(i, false)
		if refs[2] and plugin:parameter_is_input(port) and plugin:parameter_is_control(port) then
			print(string.format("%s %d %.17g %s", key, port, ARDOUR.LuaAPI.get_processor_param(processor, i),
				plugin:parameter_label(port)))
		end
	end
end

-- The presets Ardour offers for the plug-in of processor p, then the one asked for, found by
-- its URI and again by the label the preset menu shows, loaded as that menu loads it.
local function load_preset(p)
	local plugin = p:to_insert():plugin(0)
	local info = ARDOUR.LuaAPI.new_plugin_info(URI, ARDOUR.PluginType.LV2)
	-- Bindings an Ardour build may lack: the test skips rather than fails without them.
	if not (plugin.preset_by_uri and plugin.preset_by_label and plugin.load_preset and plugin.last_preset
			and info and info.get_presets) then
		print("no_preset_api")
		io.stdout:flush()
		AudioEngine:stop(false)
		os.exit(0, false)
	end
	for r in info:get_presets(false):iter() do
		print("listed " .. r.uri .. " " .. r.label)
	end
	local record = plugin:preset_by_uri(preset_uri)
	assert(record and record.valid, "no preset " .. preset_uri)
	local by_label = plugin:preset_by_label(record.label)
	print("by_label " .. (by_label and by_label.uri or "(none)"))
	assert(plugin:load_preset(record), "cannot load " .. preset_uri)
	print_params("loaded", p, plugin)
end

local RATE = 48000
-- Ardour 7 keeps session positions in superclock ticks, 282240000 a second.
local TICKS_PER_FRAME = 282240000 // RATE
-- The interchange folder and the snapshot are named after the session directory.
local name = ARDOUR.LuaAPI.path_get_basename(dir)

local function slurp(path)
	local f = assert(io.open(path, "rb"))
	local d = f:read("a")
	f:close()
	return d
end

local function spit(path, data)
	local f = assert(io.open(path, "wb"))
	f:write(data)
	f:close()
end

-- Lua's export takes a preset, and none of Ardour's own writes float samples: its
-- default, "CD (Red Book)", resamples to 44.1 kHz, normalises to 0 dBFS and dithers to
-- 16 bits, and "WAV @ session-rate" dithers to 16 bits. This one exports 32-bit float at
-- the session's rate, with no dither, no normalisation and no silence trimmed or added.
-- It goes into Ardour's user configuration, which the test keeps in a temporary folder.
local FORMAT_ID = "5b7f0b63-3c1e-4d8a-9a55-0e5fd2c1a001"
local PRESET_ID = "5b7f0b63-3c1e-4d8a-9a55-0e5fd2c1a002"
local function write_export_preset()
	local d = ARDOUR.LuaAPI.build_filename(ARDOUR.user_config_directory(-1), "export")
	os.execute("mkdir -p '" .. d .. "'")
	spit(d .. "/ostrel-float.format", [[<?xml version="1.0" encoding="UTF-8"?>
<ExportFormatSpecification name="Ostrel float" id="]] .. FORMAT_ID .. [[" with-cue="false" with-toc="false" with-mp4chaps="false" command="" analyse="false" soundcloud-upload="false">
  <Encoding id="F_WAV" type="T_Sndfile" extension="wav" name="WAV" has-sample-format="true" channel-limit="256"/>
  <SampleRate rate="SR_Session"/>
  <SRCQuality quality="SRC_SincBest"/>
  <EncodingOptions>
    <Option name="sample-format" value="SF_Float"/>
    <Option name="dithering" value="D_None"/>
    <Option name="tag-metadata" value="false"/>
    <Option name="tag-support" value="false"/>
    <Option name="broadcast-info" value="false"/>
  </EncodingOptions>
  <Processing>
    <Normalize enabled="false" loudness="false" dbfs="0" lufs="-23" dbtp="-1"/>
    <Silence>
      <Start><Trim enabled="false"/><Add enabled="false"><Duration format="Samples" samples="0"/></Add></Start>
      <End><Trim enabled="false"/><Add enabled="false"><Duration format="Samples" samples="0"/></Add></End>
    </Silence>
  </Processing>
</ExportFormatSpecification>
]])
	spit(d .. "/ostrel-float.preset", [[<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="]] .. PRESET_ID .. [[" name="Ostrel float">
  <ExportFormat id="]] .. FORMAT_ID .. [["/>
  <ExportFilename>
    <Folder relative="true" path="/export"/>
    <Field name="label" enabled="false"/>
    <Field name="session" enabled="false"/>
    <Field name="revision" enabled="false"/>
    <Field name="time" enabled="false" value="T_None"/>
    <Field name="date" enabled="false" value="D_None"/>
  </ExportFilename>
</ExportPreset>
]])
end

-- Ardour 7's Lua has no import outside the editor window (Editor:do_import), so the
-- file goes in the way the editor's "copy files to session" import leaves it: in the
-- session's audio folder, one source per channel, a whole-file region and a copy of it
-- on the track's playlist at the start, with Ardour's default region fades.
local function place_on_track(track_name)
	spit(dir .. "/interchange/" .. name .. "/audiofiles/noise.wav", slurp(wav))
	local path = dir .. "/" .. name .. ".ardour"
	local x = slurp(path)
	local ids = tonumber(x:match('id%-counter="(%d+)"'))
	local left, right, whole, on_track = ids + 1, ids + 2, ids + 3, ids + 4
	x = x:gsub('id%-counter="%d+"', 'id-counter="' .. (ids + 5) .. '"', 1)
	local length = "a" .. (frames * TICKS_PER_FRAME) .. "@a0"
	local function source(id, channel)
		return string.format('<Source name="noise.wav" type="audio" flags="" id="%d" channel="%d" origin="%s" gain="1"/>',
			id, channel, wav)
	end
	local function region(id, region_name, whole_file)
		return string.format('<Region name="%s" muted="0" opaque="1" locked="0" video-locked="0" automatic="0"'
			.. ' whole-file="%d" import="1" external="0" sync-marked="0" left-of-split="0" right-of-split="0" hidden="0"'
			.. ' position-locked="0" valid-transients="0" start="a0" length="%s" sync-position="a0" ancestral-start="a0"'
			.. ' ancestral-length="a0@a0" stretch="1" shift="1" layering-index="0" tags="" contents="0"'
			.. ' envelope-active="0" default-fade-in="1" default-fade-out="1" fade-in-active="1" fade-out-active="1"'
			.. ' scale-amplitude="1" id="%d" type="audio" first-edit="nothing" source-0="%d" source-1="%d"'
			.. ' master-source-0="%d" master-source-1="%d" channels="2"/>',
			region_name, whole_file, length, id, left, right, left, right)
	end
	local n
	x, n = x:gsub("<Sources/>", function() return "<Sources>" .. source(left, 0) .. source(right, 1) .. "</Sources>" end, 1)
	assert(n == 1, "no empty <Sources/> in " .. path)
	x, n = x:gsub("<Regions/>", function() return "<Regions>" .. region(whole, "noise", 1) .. "</Regions>" end, 1)
	assert(n == 1, "no empty <Regions/> in " .. path)
	x, n = x:gsub('(<Playlist [^>]-name="' .. track_name .. '"[^>]-)/>',
		function(head) return head .. ">" .. region(on_track, "noise.1", 0) .. "</Playlist>" end, 1)
	assert(n == 1, "no empty playlist of " .. track_name .. " in " .. path)
	spit(path, x)
end

assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no Dummy backend")

-- 1. The new session, set up and saved.
do
	local s = assert(create_session(dir, name, RATE), "create_session failed")
	assert(s:nominal_sample_rate() == RATE)
	local tracks = s:new_audio_track(2, 2, nil, 1, "Noise", ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, true)
	assert(tracks:size() == 1)
	-- Ardour connects a new track to the master bus from a thread of its own, which may
	-- not have run by the time the session is saved: connect it here, as one would in the
	-- routing grid, so the saved session never has the track playing into nothing.
	local out, master_in = tracks:front():output(), s:master_out():input()
	for c = 0, 1 do
		local port = out:audio(c)
		if not port:connected_to(master_in:audio(c):name()) then
			assert(port:connect(master_in:audio(c):name()) == 0)
		end
	end
	local p = ARDOUR.LuaAPI.new_plugin(s, URI, ARDOUR.PluginType.LV2, "")
	assert(not p:isnil(), "plug-in not found: " .. URI)
	assert(s:master_out():add_processor_by_index(p, 0, nil, true) == 0)
	for _, kv in ipairs(settings) do
		assert(ARDOUR.LuaAPI.set_processor_param(p, kv[1], kv[2]), "cannot set control " .. kv[1])
	end
	-- In a function of its own, so that none of its references to the session's objects
	-- outlives it.
	if preset_uri then load_preset(p) end
	s:save_state("", false, false, false, false, false)
	-- Lua's references to the session's objects go before the session does.
	tracks, out, master_in, p, s = nil, nil, nil, nil, nil
	collectgarbage()
	close_session()
end

-- Ardour keeps the plug-in's state (the mode, the kept setting) in a folder of its own beside
-- the session file: the paths of the state files in it.
local function state_files()
	local paths = {}
	local files = io.popen("find '" .. dir .. "/plugins' -name state.ttl")
	for path in files:lines() do paths[#paths + 1] = path end
	files:close()
	return paths
end

-- Rewrites the plug-in's one state file: `change` returns the new text and how many
-- places it changed, which must be one.
local function edit_state(change, what)
	local paths = state_files()
	assert(#paths == 1, "the plug-in's state: " .. #paths .. " files")
	local x, n = change(slurp(paths[1]))
	assert(n == 1, "no " .. what .. " in " .. paths[1])
	spit(paths[1], x)
end

local MODE = '(ostrel%-eq#phaseMode> "%a+")'

place_on_track("Noise")
if phase then
	edit_state(function(t) return t:gsub('(ostrel%-eq#phaseMode> )"analog"', '%1"' .. phase .. '"') end, "phase mode")
end
if kept then
	edit_state(function(t)
		return t:gsub(MODE, '%1 ;\n\t\t<http://velmora.net/plugins/ostrel-eq#keptSetting> "' .. kept .. '"')
	end, "phase mode")
end
write_export_preset()

-- 2. Reopened: what the plug-in came back with, and the export through it.
local s = assert(load_session(dir, name), "load_session failed")
print("rate " .. s:nominal_sample_rate())
local master = s:master_out()
local p = master:nth_plugin(0)
assert(not p:isnil(), "no plug-in on the master bus after reopening")
local plugin = p:to_insert():plugin(0)
print("plugin " .. plugin:unique_id())
print_params("param", p, plugin)
if preset_uri then print("last_preset " .. plugin:last_preset().uri) end
print("latency " .. master:signal_latency())

local track = s:route_by_name("Noise"):to_track()
assert(not track:isnil())
local out, master_in = track:output(), master:input()
for c = 0, 1 do
	print(string.format("connected %d %s", c, tostring(out:audio(c):connected_to(master_in:audio(c):name()))))
end
track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorDisk, PBD.GroupControlDisposition.NoGroup)

-- The 64-sample fades Ardour puts at both ends of a region would shape the first and
-- last samples of the export: switched off, as in the region's context menu.
local first, last = nil, nil
for r in track:playlist():region_list():iter() do
	local ar = r:to_audioregion()
	print(string.format("region %d %d fades %s %s", r:position():samples(), r:length():samples(),
		tostring(ar:fade_in_active()), tostring(ar:fade_out_active())))
	ar:set_fade_in_active(false)
	ar:set_fade_out_active(false)
	local a, b = r:position():samples(), r:position():samples() + r:length():samples()
	first, last = math.min(first or a, a), math.max(last or b, b)
end
assert(first, "nothing on the track")

local e = s:simple_export()
assert(e:set_preset(PRESET_ID), "export preset not found")
e:set_name("ostrel")
e:set_folder(export_dir)
e:set_range(first, last)
assert(e:check_outputs(), "nothing to export from")
assert(e:run_export(), "export failed")
print("export " .. export_dir .. "/ostrel.wav")
io.stdout:flush()

-- 3. Saved again, with no state file left from before: the kept setting the plug-in hands
-- Ardour, as "kept LINE" lines.
if kept then
	for _, path in ipairs(state_files()) do os.remove(path) end
	s:save_state("", false, false, false, false, false)
	local paths = state_files()
	print("kept_files " .. #paths)
	for _, path in ipairs(paths) do
		-- A long string when the serializer keeps the line breaks, else one with escapes.
		local ttl = slurp(path)
		local text = ttl:match('ostrel%-eq#keptSetting> """(.-)"""') or ttl:match('ostrel%-eq#keptSetting> "([^"]*)"')
		for line in (text or ""):gsub("\\n", "\n"):gmatch("[^\n]+") do print("kept " .. line) end
	end
	io.stdout:flush()
end

-- Ardour 7.3 now and then double-frees its export profile when the session is closed
-- after an export, with or without our plug-in: everything is written, so leave without
-- closing it. The engine stops first, or its process thread would go on running the
-- plug-in while exit() takes down Ardour's LV2 world.
AudioEngine:stop(false)
os.exit(0, false)
