/* Our own declarations of the CLAP 1.2.2 ABI subset that the plug-in and the
 * test host use (x86-64 Linux). Hosts read these structs at fixed offsets, so
 * every layout below is pinned by static_asserts at the end of the file.
 * Compiles as C11 and as C++. */
#ifndef OSTREL_CLAP_H
#define OSTREL_CLAP_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__) || defined(__clang__)
/* Under GCC or Clang the marked entry symbol gets default visibility, so it stays exported from
   the shared object even when the rest of the build hides its symbols. Other compilers get an
   empty marker. */
#define CLAP_EXPORT __attribute__((visibility("default")))
#else
#define CLAP_EXPORT
#endif
#define CLAP_ABI

/* ---- basic types, version, ids ---------------------------------------- */

typedef uint32_t clap_id;
/* The value process returns, one of the CLAP_PROCESS_* constants declared in the processing
   section. */
typedef int32_t clap_process_status;
typedef uint32_t clap_param_info_flags;
typedef uint32_t clap_param_rescan_flags;
typedef uint32_t clap_param_clear_flags;
/* Song positions are 64-bit integers rather than doubles. That is why the transport event's
   position fields land on 8-byte offsets in its layout check. */
typedef int64_t clap_beattime;
typedef int64_t clap_sectime;
/* These three handle types share one union in clap_window. Only the member named by the window's
   api string holds a handle. */
typedef void *clap_hwnd;
typedef void *clap_nsview;
/* Matches the X11 Window id type, unsigned long, which is 8 bytes on x86-64 Linux. The layout
   checks assert that size so the union's x11 member fills the whole slot. */
typedef unsigned long clap_xwnd;

/* Declaring every typedef before any struct lets the function-pointer members name structs defined
   later, such as a factory method taking the factory pointer. It also lets C code use the _t names
   without the struct keyword. */
typedef struct clap_version clap_version_t;
typedef struct clap_plugin_entry clap_plugin_entry_t;
typedef struct clap_plugin_factory clap_plugin_factory_t;
typedef struct clap_plugin_descriptor clap_plugin_descriptor_t;
typedef struct clap_plugin clap_plugin_t;
typedef struct clap_host clap_host_t;
typedef struct clap_process clap_process_t;
typedef struct clap_audio_buffer clap_audio_buffer_t;
typedef struct clap_event_transport clap_event_transport_t;
typedef struct clap_event_header clap_event_header_t;
typedef struct clap_event_param_value clap_event_param_value_t;
typedef struct clap_event_param_mod clap_event_param_mod_t;
typedef struct clap_event_param_gesture clap_event_param_gesture_t;
typedef struct clap_input_events clap_input_events_t;
typedef struct clap_output_events clap_output_events_t;
typedef struct clap_istream clap_istream_t;
typedef struct clap_ostream clap_ostream_t;
typedef struct clap_param_info clap_param_info_t;
typedef struct clap_plugin_params clap_plugin_params_t;
typedef struct clap_host_params clap_host_params_t;
typedef struct clap_plugin_state clap_plugin_state_t;
typedef struct clap_host_state clap_host_state_t;
typedef struct clap_audio_port_info clap_audio_port_info_t;
typedef struct clap_plugin_audio_ports clap_plugin_audio_ports_t;
typedef struct clap_host_audio_ports clap_host_audio_ports_t;
typedef struct clap_audio_port_configuration_request clap_audio_port_configuration_request_t;
typedef struct clap_plugin_configurable_audio_ports clap_plugin_configurable_audio_ports_t;
typedef struct clap_plugin_latency clap_plugin_latency_t;
typedef struct clap_host_latency clap_host_latency_t;
typedef struct clap_plugin_timer_support clap_plugin_timer_support_t;
typedef struct clap_host_timer_support clap_host_timer_support_t;
typedef struct clap_window clap_window_t;
typedef struct clap_gui_resize_hints clap_gui_resize_hints_t;
typedef struct clap_plugin_gui clap_plugin_gui_t;
typedef struct clap_host_gui clap_host_gui_t;

/* Three 4-byte fields make 12 bytes with 4-byte alignment. It sits at offset 0 of the entry,
   descriptor, host and indexer, and 4 bytes of padding follow it before the first pointer. */
struct clap_version {
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
};

/* These three numbers make up CLAP_VERSION below and are the operands of the comparison macros. */
#define CLAP_VERSION_MAJOR 1
#define CLAP_VERSION_MINOR 2
#define CLAP_VERSION_REVISION 2
#define CLAP_VERSION_INIT \
    { (uint32_t)CLAP_VERSION_MAJOR, (uint32_t)CLAP_VERSION_MINOR, (uint32_t)CLAP_VERSION_REVISION }
/* True when the declared version is older than maj.min.rev, deciding on major first, then minor,
   then revision. For example, LT(1, 3, 0) against 1.2.2 is true at the minor step, since 2 < 3. */
#define CLAP_VERSION_LT(maj, min, rev)                                                         \
    ((CLAP_VERSION_MAJOR < (maj)) || ((maj) == CLAP_VERSION_MAJOR && CLAP_VERSION_MINOR < (min)) || \
     ((maj) == CLAP_VERSION_MAJOR && (min) == CLAP_VERSION_MINOR && CLAP_VERSION_REVISION < (rev)))
/* All three parts must match exactly, so EQ(1, 2, 0) is false against 1.2.2. */
#define CLAP_VERSION_EQ(maj, min, rev) \
    (((maj) == CLAP_VERSION_MAJOR) && ((min) == CLAP_VERSION_MINOR) && ((rev) == CLAP_VERSION_REVISION))
/* GE(1, 2, 0) is true against 1.2.2 because LT fails at each step: the majors are equal, the
   minors are equal, and 2 < 0 is false. */
#define CLAP_VERSION_GE(maj, min, rev) (!CLAP_VERSION_LT(maj, min, rev))

/* A static const in a header gives each translation unit its own copy. This works in C and C++
   alike without a definition in one source file. */
static const clap_version_t CLAP_VERSION = CLAP_VERSION_INIT;

/* Only the major number decides: every 1.x or later version passes and 0.x fails. Minor and
   revision are never looked at. */
static inline bool clap_version_is_compatible(const clap_version_t v) { return v.major >= 1; }

/* The all-ones id is a sentinel for "no id", for instance an audio port without an in-place
   partner. */
static const clap_id CLAP_INVALID_ID = UINT32_MAX;

/* These are the lengths of the fixed character arrays in param and port info. Text written there
   must end with its terminator inside the array, so it holds at most 255 or 1023 characters. */
enum {
    CLAP_NAME_SIZE = 256,
    CLAP_PATH_SIZE = 1024,
};

/* ---- entry and factory ------------------------------------------------- */

struct clap_plugin_entry {
    /* The 12-byte version is followed by 4 bytes of padding, so init starts at offset 16, as
       asserted below. */
    clap_version_t clap_version;
    /* The host calls this with the path of the loaded file before asking for any factory.
       Returning false makes the module unusable. */
    bool (*init)(const char *plugin_path);
    void (*deinit)(void);
    /* Returns the factory for the given id string, or null for an id the module doesn't serve. The
       caller casts the result to the struct that matches the id. */
    const void *(*get_factory)(const char *factory_id);
};

/* The id must be compared by content with strcmp, not by address, because each translation unit
   holds its own copy of this array. */
static const char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";

/* The count bounds the indices passed to get_plugin_descriptor, which run from 0 to count-1.
   create_plugin chooses among the descriptors by their id string. */
struct clap_plugin_factory {
    uint32_t (*get_plugin_count)(const clap_plugin_factory_t *factory);
    const clap_plugin_descriptor_t *(*get_plugin_descriptor)(const clap_plugin_factory_t *factory,
                                                             uint32_t index);
    const clap_plugin_t *(*create_plugin)(const clap_plugin_factory_t *factory, const clap_host_t *host,
                                          const char *plugin_id);
};

/* ---- descriptor, plug-in, host ----------------------------------------- */

#define CLAP_PLUGIN_FEATURE_AUDIO_EFFECT "audio-effect"
/* Tags for a descriptor's features array. As macros they can appear directly inside a static
   initializer. */
#define CLAP_PLUGIN_FEATURE_EQUALIZER "equalizer"
#define CLAP_PLUGIN_FEATURE_MASTERING "mastering"
#define CLAP_PLUGIN_FEATURE_STEREO "stereo"
#define CLAP_PLUGIN_FEATURE_MONO "mono"

/* Layout: 12 bytes of version plus 4 of padding, then nine pointers at 16 through 80, for 88 bytes
   in all. */
struct clap_plugin_descriptor {
    clap_version_t clap_version;
    const char *id;
    const char *name;
    const char *vendor;
    const char *url;
    const char *manual_url;
    const char *support_url;
    const char *version;
    const char *description;
    /* A null-terminated array of tag strings such as the feature macros above. */
    const char *const *features;
};

/* Every function receives this struct back as its first argument. plugin_data is where an
   implementation reaches its own object from that pointer. */
struct clap_plugin {
    const clap_plugin_descriptor_t *desc;
    void *plugin_data;
    bool (*init)(const clap_plugin_t *plugin);
    void (*destroy)(const clap_plugin_t *plugin);
    /* The sample rate and the frame bounds hold from this call until deactivate. Each process
       call's frames_count stays within min and max for that span. */
    bool (*activate)(const clap_plugin_t *plugin, double sample_rate, uint32_t min_frames_count,
                     uint32_t max_frames_count);
    void (*deactivate)(const clap_plugin_t *plugin);
    /* These bracket the process calls on the audio thread, and both happen inside an
       activate/deactivate pair. */
    bool (*start_processing)(const clap_plugin_t *plugin);
    void (*stop_processing)(const clap_plugin_t *plugin);
    void (*reset)(const clap_plugin_t *plugin);
    clap_process_status (*process)(const clap_plugin_t *plugin, const clap_process_t *process);
    /* Returns the table for an extension id, or null when the plug-in doesn't offer it. Callers
       compare the id string, not the pointer. */
    const void *(*get_extension)(const clap_plugin_t *plugin, const char *id);
    /* Called on the main thread as the answer to the host's request_callback. */
    void (*on_main_thread)(const clap_plugin_t *plugin);
};

/* Layout: version and padding, host_data at 16, four string pointers at 24 through 48, then four
   functions from 56 to 80, for 88 bytes. */
struct clap_host {
    clap_version_t clap_version;
    void *host_data;
    const char *name;
    const char *vendor;
    const char *url;
    const char *version;
    /* Returns null for an extension the host lacks, so the plug-in checks each table before using
       it. */
    const void *(*get_extension)(const clap_host_t *host, const char *extension_id);
    void (*request_restart)(const clap_host_t *host);
    void (*request_process)(const clap_host_t *host);
    /* Asks the host to call the plug-in's on_main_thread soon. This is how work noticed on another
       thread reaches the main thread. */
    void (*request_callback)(const clap_host_t *host);
};

/* ---- events ------------------------------------------------------------ */

static const uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

enum {
    /* Bits for the event header's flags field. */
    CLAP_EVENT_IS_LIVE = 1 << 0,
    CLAP_EVENT_DONT_RECORD = 1 << 1,
};

enum {
    /* Type numbers mean something only when header.space_id is the core space (0). An event from
       another space with the same number is a different event and must be skipped. */
    CLAP_EVENT_NOTE_ON = 0,
    CLAP_EVENT_NOTE_OFF = 1,
    CLAP_EVENT_NOTE_CHOKE = 2,
    CLAP_EVENT_NOTE_END = 3,
    CLAP_EVENT_NOTE_EXPRESSION = 4,
    CLAP_EVENT_PARAM_VALUE = 5,
    CLAP_EVENT_PARAM_MOD = 6,
    CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    CLAP_EVENT_PARAM_GESTURE_END = 8,
    CLAP_EVENT_TRANSPORT = 9,
    CLAP_EVENT_MIDI = 10,
    CLAP_EVENT_MIDI_SYSEX = 11,
    CLAP_EVENT_MIDI2 = 12,
};

/* size counts the whole event including this header, so a reader can step over or copy an event of
   a type it doesn't know. time is the frame offset inside the current block. */
struct clap_event_header {
    uint32_t size;
    uint32_t time;
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
};

/* Offsets: the 16-byte header, flags at 16 and 4 bytes of padding, then ten 8-byte fields from 24
   to 88. bar_number sits at 96, tsig_num at 100 and tsig_denom at 102, for 104 bytes. */
struct clap_event_transport {
    clap_event_header_t header;
    uint32_t flags;
    clap_beattime song_pos_beats;
    clap_sectime song_pos_seconds;
    double tempo;
    double tempo_inc;
    clap_beattime loop_start_beats;
    clap_beattime loop_end_beats;
    clap_sectime loop_start_seconds;
    clap_sectime loop_end_seconds;
    clap_beattime bar_start;
    int32_t bar_number;
    uint16_t tsig_num;
    uint16_t tsig_denom;
};

/* Offsets: param_id at 16, 4 bytes of padding, cookie at 24, note_id at 32, port_index at 36,
   channel at 38, key at 40, padding up to 48, value at 48. Total 56 bytes. */
struct clap_event_param_value {
    clap_event_header_t header;
    clap_id param_id;
    /* The cookie the plug-in gave in get_info, passed back so the plug-in can find the parameter
       without looking it up by id. */
    void *cookie;
    /* -1 in note_id, port_index, channel or key means the event applies to all of them. */
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
};

/* Same layout as the value event, with amount at 48. The amount is an offset added on top of the
   parameter's value, not a replacement for it. */
struct clap_event_param_mod {
    clap_event_header_t header;
    clap_id param_id;
    void *cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double amount;
};

/* With no 8-byte member the gesture event is 16 + 4 = 20 bytes with 4-byte alignment. Events of
   types 7 and 8 bracket one user drag. */
struct clap_event_param_gesture {
    clap_event_header_t header;
    clap_id param_id;
};

/* Read by index through size and get. The ctx pointer carries the host's own list object, and
   events come in order of their time field. */
struct clap_input_events {
    void *ctx;
    uint32_t (*size)(const clap_input_events_t *list);
    const clap_event_header_t *(*get)(const clap_input_events_t *list, uint32_t index);
};

/* try_push returns false when the host refuses the event, so the caller must handle a push that
   fails. */
struct clap_output_events {
    void *ctx;
    bool (*try_push)(const clap_output_events_t *list, const clap_event_header_t *event);
};

/* ---- processing -------------------------------------------------------- */

enum {
    /* CONTINUE_IF_NOT_QUIET lets the host stop calling once the input is silent. TAIL asks for
       calls to continue while a tail rings out. SLEEP asks for calls only once new events or input
       arrive. */
    CLAP_PROCESS_ERROR = 0,
    CLAP_PROCESS_CONTINUE = 1,
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    CLAP_PROCESS_TAIL = 3,
    CLAP_PROCESS_SLEEP = 4,
};

/* Per-channel sample arrays in 32-bit and 64-bit form. The port's flags decide which of the two is
   filled. */
struct clap_audio_buffer {
    float **data32;
    double **data64;
    uint32_t channel_count;
    uint32_t latency;
    /* Bit i set means channel i holds one value across the whole block. Its 64 bits cover only
       channels 0 through 63. */
    uint64_t constant_mask;
};

/* Offsets: frames_count at 8 after the 8-byte steady_time, transport at 16, then the buffer
   pointers, the two counts at 40 and 44, and the event lists at 48 and 56, for 64 bytes. */
struct clap_process {
    /* A frame counter that keeps running across calls, or -1 when the host has no such clock. */
    int64_t steady_time;
    uint32_t frames_count;
    /* May be null when the host has no transport to report. */
    const clap_event_transport_t *transport;
    const clap_audio_buffer_t *audio_inputs;
    clap_audio_buffer_t *audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events_t *in_events;
    const clap_output_events_t *out_events;
};

/* ---- streams ----------------------------------------------------------- */

struct clap_istream {
    /* read returns the number of bytes read, 0 at the end and a negative number on error. It may
       return fewer bytes than asked for, so loaders loop until they have the size they need. */
    void *ctx;
    int64_t (*read)(const clap_istream_t *stream, void *buffer, uint64_t size);
};

/* write returns the number of bytes written or a negative number. A short count means the rest
   must be written again. */
struct clap_ostream {
    void *ctx;
    int64_t (*write)(const clap_ostream_t *stream, const void *buffer, uint64_t size);
};

/* ---- extension ids ----------------------------------------------------- */

static const char CLAP_EXT_PARAMS[] = "clap.params";
/* The get_extension functions compare these ids by content. */
static const char CLAP_EXT_STATE[] = "clap.state";
static const char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
/* The final id and the draft id for the same table. A plug-in answering both works with hosts
   built against either one. */
static const char CLAP_EXT_CONFIGURABLE_AUDIO_PORTS[] = "clap.configurable-audio-ports/1";
static const char CLAP_EXT_CONFIGURABLE_AUDIO_PORTS_COMPAT[] = "clap.configurable-audio-ports.draft1";
static const char CLAP_EXT_LATENCY[] = "clap.latency";
static const char CLAP_EXT_TIMER_SUPPORT[] = "clap.timer-support";
static const char CLAP_EXT_GUI[] = "clap.gui";

/* ---- params ------------------------------------------------------------ */

enum {
    /* Bits for param_info.flags. A stepped parameter takes integer values, an enum one is also
       stepped with a text for each value, and BYPASS marks the switch a host may use as bypass. */
    CLAP_PARAM_IS_STEPPED = 1 << 0,
    CLAP_PARAM_IS_PERIODIC = 1 << 1,
    CLAP_PARAM_IS_HIDDEN = 1 << 2,
    CLAP_PARAM_IS_READONLY = 1 << 3,
    CLAP_PARAM_IS_BYPASS = 1 << 4,
    CLAP_PARAM_IS_AUTOMATABLE = 1 << 5,
    CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1 << 6,
    CLAP_PARAM_IS_AUTOMATABLE_PER_KEY = 1 << 7,
    CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1 << 8,
    CLAP_PARAM_IS_AUTOMATABLE_PER_PORT = 1 << 9,
    CLAP_PARAM_IS_MODULATABLE = 1 << 10,
    CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID = 1 << 11,
    CLAP_PARAM_IS_MODULATABLE_PER_KEY = 1 << 12,
    CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL = 1 << 13,
    CLAP_PARAM_IS_MODULATABLE_PER_PORT = 1 << 14,
    CLAP_PARAM_REQUIRES_PROCESS = 1 << 15,
    CLAP_PARAM_IS_ENUM = 1 << 16,
};

enum {
    /* Bits telling the host what to reread: values, value texts, info, or the whole parameter
       list. */
    CLAP_PARAM_RESCAN_VALUES = 1 << 0,
    CLAP_PARAM_RESCAN_TEXT = 1 << 1,
    CLAP_PARAM_RESCAN_INFO = 1 << 2,
    CLAP_PARAM_RESCAN_ALL = 1 << 3,
};

enum {
    /* Bits telling the host what to drop that refers to a parameter: everything, its automation,
       or its modulation. */
    CLAP_PARAM_CLEAR_ALL = 1 << 0,
    CLAP_PARAM_CLEAR_AUTOMATIONS = 1 << 1,
    CLAP_PARAM_CLEAR_MODULATIONS = 1 << 2,
};

/* Offsets: id 0, flags 4, cookie 8, name 16 (256 bytes), module 272 (1024 bytes), then min 1296,
   max 1304 and default 1312, for 1320 bytes. */
struct clap_param_info {
    clap_id id;
    clap_param_info_flags flags;
    void *cookie;
    char name[CLAP_NAME_SIZE];
    /* A slash-separated group path hosts may use to arrange parameters in a tree. */
    char module[CLAP_PATH_SIZE];
    double min_value;
    double max_value;
    double default_value;
};

/* count bounds the get_info indices. get_value and the text conversions work by parameter id.
   value_to_text writes at most the given capacity into the caller's buffer, terminator included. */
struct clap_plugin_params {
    uint32_t (*count)(const clap_plugin_t *plugin);
    bool (*get_info)(const clap_plugin_t *plugin, uint32_t param_index, clap_param_info_t *param_info);
    bool (*get_value)(const clap_plugin_t *plugin, clap_id param_id, double *out_value);
    bool (*value_to_text)(const clap_plugin_t *plugin, clap_id param_id, double value, char *out_buffer,
                          uint32_t out_buffer_capacity);
    bool (*text_to_value)(const clap_plugin_t *plugin, clap_id param_id, const char *param_value_text,
                          double *out_value);
    /* Takes parameter events while no process call is running; process is the channel for them the
       rest of the time. */
    void (*flush)(const clap_plugin_t *plugin, const clap_input_events_t *in, const clap_output_events_t *out);
};

/* rescan takes the CLAP_PARAM_RESCAN_* bits, and clear takes the CLAP_PARAM_CLEAR_* bits for one
   parameter id. */
struct clap_host_params {
    void (*rescan)(const clap_host_t *host, clap_param_rescan_flags flags);
    void (*clear)(const clap_host_t *host, clap_id param_id, clap_param_clear_flags flags);
    /* Asks the host to call flush, or process, soon so that queued parameter changes get
       delivered. */
    void (*request_flush)(const clap_host_t *host);
};

/* ---- state ------------------------------------------------------------- */

struct clap_plugin_state {
    /* Both move bytes only through the stream's own function and ctx pointer. A false return
       reports failure. */
    bool (*save)(const clap_plugin_t *plugin, const clap_ostream_t *stream);
    bool (*load)(const clap_plugin_t *plugin, const clap_istream_t *stream);
};

struct clap_host_state {
    /* Tells the host the plug-in's state changed in a way parameter events did not show, so a
       project save must ask for it. */
    void (*mark_dirty)(const clap_host_t *host);
};

/* ---- audio ports ------------------------------------------------------- */

static const char CLAP_PORT_MONO[] = "mono";
/* Port type strings. A port marked with one must have the matching channel count: 1 for mono, 2
   for stereo. */
static const char CLAP_PORT_STEREO[] = "stereo";

enum {
    /* Bits for clap_audio_port_info.flags. */
    CLAP_AUDIO_PORT_IS_MAIN = 1 << 0,
    CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1 << 1,
    CLAP_AUDIO_PORT_PREFERS_64BITS = 1 << 2,
    CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1 << 3,
};

enum {
    /* Bits telling the host which aspects of the port list changed. */
    CLAP_AUDIO_PORTS_RESCAN_NAMES = 1 << 0,
    CLAP_AUDIO_PORTS_RESCAN_FLAGS = 1 << 1,
    CLAP_AUDIO_PORTS_RESCAN_CHANNEL_COUNT = 1 << 2,
    CLAP_AUDIO_PORTS_RESCAN_PORT_TYPE = 1 << 3,
    CLAP_AUDIO_PORTS_RESCAN_IN_PLACE_PAIR = 1 << 4,
    CLAP_AUDIO_PORTS_RESCAN_LIST = 1 << 5,
};

/* Offsets: id 0, name 4 (256 bytes) ending at 260, flags 260, channel_count 264, 4 bytes of
   padding, port_type 272, in_place_pair 280, padding up to 288. */
struct clap_audio_port_info {
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char *port_type;
    /* The id of the opposite-direction port that may share this port's buffers, or CLAP_INVALID_ID
       when none may. */
    clap_id in_place_pair;
};

struct clap_plugin_audio_ports {
    /* is_input chooses which list is counted or indexed, and indices run from 0 to count-1 within
       it. */
    uint32_t (*count)(const clap_plugin_t *plugin, bool is_input);
    bool (*get)(const clap_plugin_t *plugin, uint32_t index, bool is_input, clap_audio_port_info_t *info);
};

struct clap_host_audio_ports {
    /* rescan takes the CLAP_AUDIO_PORTS_RESCAN_* bits. The first function says which of them the
       host accepts. */
    bool (*is_rescan_flag_supported)(const clap_host_t *host, uint32_t flag);
    void (*rescan)(const clap_host_t *host, uint32_t flags);
};

/* ---- configurable audio ports ------------------------------------------ */

struct clap_audio_port_configuration_request {
    /* Offsets: the one-byte is_input, padding, port_index at 4, channel_count at 8, padding,
       port_type at 16 and port_details at 24, for 32 bytes. */
    bool is_input;
    uint32_t port_index;
    uint32_t channel_count;
    const char *port_type;
    /* Extra detail whose meaning depends on port_type. */
    const void *port_details;
};

struct clap_plugin_configurable_audio_ports {
    /* can_apply only asks whether a set of requests would be accepted. apply changes the ports,
       and both take the whole array of request_count entries at once. */
    bool (*can_apply_configuration)(const clap_plugin_t *plugin,
                                    const clap_audio_port_configuration_request_t *requests,
                                    uint32_t request_count);
    bool (*apply_configuration)(const clap_plugin_t *plugin,
                                const clap_audio_port_configuration_request_t *requests,
                                uint32_t request_count);
};

/* ---- latency ----------------------------------------------------------- */

struct clap_plugin_latency {
    /* The delay the plug-in adds, in frames. After changed() the host calls get again to read the
       new figure. */
    uint32_t (*get)(const clap_plugin_t *plugin);
};

struct clap_host_latency {
    void (*changed)(const clap_host_t *host);
};

/* ---- timer support ----------------------------------------------------- */

struct clap_plugin_timer_support {
    /* Receives the id that register_timer wrote, so one plug-in can tell several timers apart. */
    void (*on_timer)(const clap_plugin_t *plugin, clap_id timer_id);
};

struct clap_host_timer_support {
    /* The host writes the new timer's id into timer_id on success. unregister_timer takes that
       same id. */
    bool (*register_timer)(const clap_host_t *host, uint32_t period_ms, clap_id *timer_id);
    bool (*unregister_timer)(const clap_host_t *host, clap_id timer_id);
};

/* ---- gui --------------------------------------------------------------- */

static const char CLAP_WINDOW_API_WIN32[] = "win32";
static const char CLAP_WINDOW_API_COCOA[] = "cocoa";
/* API names compared by content against clap_window.api and the gui functions' api argument. */
static const char CLAP_WINDOW_API_X11[] = "x11";
static const char CLAP_WINDOW_API_WAYLAND[] = "wayland";

/* The api pointer is at 0 and the 8-byte handle union at 8, for 16 bytes. Only the member named by
   api is read. */
struct clap_window {
    const char *api;
    union {
        clap_nsview cocoa;
        clap_xwnd x11;
        clap_hwnd win32;
        void *ptr;
    };
};

/* Three one-byte bools at 0, 1 and 2 and padding, then the ratio at 4 and 8, for 12 bytes. There
   is no pointer, so the alignment is 4. */
struct clap_gui_resize_hints {
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
};

/* create with an api and a floating choice comes first. Sizing, set_parent and show operate on the
   window it made, and destroy ends it. */
struct clap_plugin_gui {
    bool (*is_api_supported)(const clap_plugin_t *plugin, const char *api, bool is_floating);
    bool (*get_preferred_api)(const clap_plugin_t *plugin, const char **api, bool *is_floating);
    bool (*create)(const clap_plugin_t *plugin, const char *api, bool is_floating);
    void (*destroy)(const clap_plugin_t *plugin);
    bool (*set_scale)(const clap_plugin_t *plugin, double scale);
    bool (*get_size)(const clap_plugin_t *plugin, uint32_t *width, uint32_t *height);
    bool (*can_resize)(const clap_plugin_t *plugin);
    bool (*get_resize_hints)(const clap_plugin_t *plugin, clap_gui_resize_hints_t *hints);
    /* Rewrites a proposed size in place to the nearest size the plug-in accepts, so the host can
       size its frame before calling set_size. */
    bool (*adjust_size)(const clap_plugin_t *plugin, uint32_t *width, uint32_t *height);
    bool (*set_size)(const clap_plugin_t *plugin, uint32_t width, uint32_t height);
    bool (*set_parent)(const clap_plugin_t *plugin, const clap_window_t *window);
    /* Used with floating windows, where the plug-in owns a top-level window: a parent to stay
       above, and a title for it. */
    bool (*set_transient)(const clap_plugin_t *plugin, const clap_window_t *window);
    void (*suggest_title)(const clap_plugin_t *plugin, const char *title);
    bool (*show)(const clap_plugin_t *plugin);
    bool (*hide)(const clap_plugin_t *plugin);
};

struct clap_host_gui {
    void (*resize_hints_changed)(const clap_host_t *host);
    bool (*request_resize)(const clap_host_t *host, uint32_t width, uint32_t height);
    bool (*request_show)(const clap_host_t *host);
    bool (*request_hide)(const clap_host_t *host);
    /* was_destroyed tells the host whether the editor is gone or only hidden. */
    void (*closed)(const clap_host_t *host, bool was_destroyed);
};

/* ---- presets: the preset-discovery factory and preset-load -------------- */

static const char CLAP_PRESET_DISCOVERY_FACTORY_ID[] = "clap.preset-discovery-factory/2";
/* The draft spellings of the same factory and extension, offered beside the final ids for hosts
   that still ask for them. */
static const char CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT[] = "clap.preset-discovery-factory/draft-2";
static const char CLAP_EXT_PRESET_LOAD[] = "clap.preset-load/2";
static const char CLAP_EXT_PRESET_LOAD_COMPAT[] = "clap.preset-load.draft/2";

/* Seconds since the Unix epoch, with 0 meaning the time is unknown. */
typedef uint64_t clap_timestamp;
#define CLAP_TIMESTAMP_UNKNOWN ((clap_timestamp)0)

enum clap_preset_discovery_location_kind {
    /* A FILE location is a path on disk. A PLUGIN location names presets held inside the plug-in
       itself. */
    CLAP_PRESET_DISCOVERY_LOCATION_FILE = 0,
    CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN = 1,
};

enum clap_preset_discovery_flags {
    /* Bits describing where presets come from and whether the user marked them favourite. */
    CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT = 1 << 0,
    CLAP_PRESET_DISCOVERY_IS_USER_CONTENT = 1 << 1,
    CLAP_PRESET_DISCOVERY_IS_DEMO_CONTENT = 1 << 2,
    CLAP_PRESET_DISCOVERY_IS_FAVORITE = 1 << 3,
};

typedef struct clap_universal_plugin_id clap_universal_plugin_id_t;
typedef struct clap_preset_discovery_metadata_receiver clap_preset_discovery_metadata_receiver_t;
typedef struct clap_preset_discovery_filetype clap_preset_discovery_filetype_t;
typedef struct clap_preset_discovery_location clap_preset_discovery_location_t;
typedef struct clap_preset_discovery_soundpack clap_preset_discovery_soundpack_t;
typedef struct clap_preset_discovery_provider_descriptor clap_preset_discovery_provider_descriptor_t;
typedef struct clap_preset_discovery_provider clap_preset_discovery_provider_t;
typedef struct clap_preset_discovery_indexer clap_preset_discovery_indexer_t;
typedef struct clap_preset_discovery_factory clap_preset_discovery_factory_t;
typedef struct clap_plugin_preset_load clap_plugin_preset_load_t;
typedef struct clap_host_preset_load clap_host_preset_load_t;

/* Identifies a plug-in across formats: the format's ABI name together with that format's id
   string. */
struct clap_universal_plugin_id {
    const char *abi;
    const char *id;
};

/* begin_preset opens one preset's record, and the calls after it describe that preset until the
   next begin_preset. */
struct clap_preset_discovery_metadata_receiver {
    void *receiver_data;
    void (*on_error)(const clap_preset_discovery_metadata_receiver_t *receiver, int32_t os_error,
                     const char *error_message);
    bool (*begin_preset)(const clap_preset_discovery_metadata_receiver_t *receiver, const char *name,
                         const char *load_key);
    void (*add_plugin_id)(const clap_preset_discovery_metadata_receiver_t *receiver,
                          const clap_universal_plugin_id_t *plugin_id);
    void (*set_soundpack_id)(const clap_preset_discovery_metadata_receiver_t *receiver, const char *soundpack_id);
    void (*set_flags)(const clap_preset_discovery_metadata_receiver_t *receiver, uint32_t flags);
    void (*add_creator)(const clap_preset_discovery_metadata_receiver_t *receiver, const char *creator);
    void (*set_description)(const clap_preset_discovery_metadata_receiver_t *receiver, const char *description);
    void (*set_timestamps)(const clap_preset_discovery_metadata_receiver_t *receiver, clap_timestamp creation_time,
                           clap_timestamp modification_time);
    void (*add_feature)(const clap_preset_discovery_metadata_receiver_t *receiver, const char *feature);
    void (*add_extra_info)(const clap_preset_discovery_metadata_receiver_t *receiver, const char *key,
                           const char *value);
};

struct clap_preset_discovery_filetype {
    const char *name;
    const char *description;
    const char *file_extension;
};

/* Offsets: flags 0, padding, name 8, kind 16, padding, location 24, for 32 bytes. */
struct clap_preset_discovery_location {
    uint32_t flags;
    const char *name;
    uint32_t kind;
    const char *location;
};

/* Offsets: flags 0 and padding, then six string pointers from 8 to 48 and the timestamp at 56, for
   64 bytes. */
struct clap_preset_discovery_soundpack {
    uint32_t flags;
    const char *id;
    const char *name;
    const char *description;
    const char *homepage_url;
    const char *vendor;
    const char *image_path;
    clap_timestamp release_timestamp;
};

struct clap_preset_discovery_provider_descriptor {
    clap_version_t clap_version;
    const char *id;
    const char *name;
    const char *vendor;
};

/* init comes before any get_metadata call. get_metadata reports each preset found at one location
   through the receiver's functions. */
struct clap_preset_discovery_provider {
    const clap_preset_discovery_provider_descriptor_t *desc;
    void *provider_data;
    bool (*init)(const clap_preset_discovery_provider_t *provider);
    void (*destroy)(const clap_preset_discovery_provider_t *provider);
    bool (*get_metadata)(const clap_preset_discovery_provider_t *provider, uint32_t location_kind,
                         const char *location, const clap_preset_discovery_metadata_receiver_t *metadata_receiver);
    const void *(*get_extension)(const clap_preset_discovery_provider_t *provider, const char *extension_id);
};

/* The host's side of discovery: the provider declares file types, locations and sound packs to it,
   and each declare function returns a bool. */
struct clap_preset_discovery_indexer {
    clap_version_t clap_version;
    const char *name;
    const char *vendor;
    const char *url;
    const char *version;
    void *indexer_data;
    bool (*declare_filetype)(const clap_preset_discovery_indexer_t *indexer,
                             const clap_preset_discovery_filetype_t *filetype);
    bool (*declare_location)(const clap_preset_discovery_indexer_t *indexer,
                             const clap_preset_discovery_location_t *location);
    bool (*declare_soundpack)(const clap_preset_discovery_indexer_t *indexer,
                              const clap_preset_discovery_soundpack_t *soundpack);
    const void *(*get_extension)(const clap_preset_discovery_indexer_t *indexer, const char *extension_id);
};

/* count bounds the indices given to get_descriptor. create takes a provider id and the indexer the
   new provider will report to. */
struct clap_preset_discovery_factory {
    uint32_t (*count)(const clap_preset_discovery_factory_t *factory);
    const clap_preset_discovery_provider_descriptor_t *(*get_descriptor)(const clap_preset_discovery_factory_t *factory,
                                                                         uint32_t index);
    const clap_preset_discovery_provider_t *(*create)(const clap_preset_discovery_factory_t *factory,
                                                      const clap_preset_discovery_indexer_t *indexer,
                                                      const char *provider_id);
};

/* load_key picks one preset within a location that holds several. Problems go back to the host
   through its on_error. */
struct clap_plugin_preset_load {
    bool (*from_location)(const clap_plugin_t *plugin, uint32_t location_kind, const char *location,
                          const char *load_key);
};

/* The host's answers to a preset load: on_error with an OS error code and a message, or loaded
   once the preset is in place. */
struct clap_host_preset_load {
    void (*on_error)(const clap_host_t *host, uint32_t location_kind, const char *location, const char *load_key,
                     int32_t os_error, const char *msg);
    void (*loaded)(const clap_host_t *host, uint32_t location_kind, const char *location, const char *load_key);
};

/* ---- render ------------------------------------------------------------ */

/* The host tells whether it plays in real time or renders offline (an export, a bounce);
 * offline, the plug-in may take the time it needs and must give the same result every run.
 * Both functions are called on the main thread. set() returns true when the mode is taken. */
static const char CLAP_EXT_RENDER[] = "clap.render";

typedef struct clap_plugin_render clap_plugin_render_t;
/* A 4-byte integer rather than an enum type, so its size stays fixed; the checks below assert 4
   bytes. */
typedef int32_t clap_plugin_render_mode;

enum {
    CLAP_RENDER_REALTIME = 0,
    CLAP_RENDER_OFFLINE = 1,
};

struct clap_plugin_render {
    /* True means the plug-in can only run in real time. set may refuse a mode by returning false. */
    bool (*has_hard_realtime_requirement)(const clap_plugin_t *plugin);
    bool (*set)(const clap_plugin_t *plugin, clap_plugin_render_mode mode);
};

/* ---- host-only extensions our test host offers -------------------------- */

static const char CLAP_EXT_THREAD_CHECK[] = "clap.thread-check";
/* The host-side tables the test host offers. A plug-in asks for them through
   clap_host.get_extension. */
static const char CLAP_EXT_LOG[] = "clap.log";

typedef struct clap_host_thread_check clap_host_thread_check_t;
typedef struct clap_host_log clap_host_log_t;
typedef int32_t clap_log_severity;

enum {
    /* Severities from debug to fatal. The last two blame the other side: a host or a plug-in
       breaking the rules. */
    CLAP_LOG_DEBUG = 0,
    CLAP_LOG_INFO = 1,
    CLAP_LOG_WARNING = 2,
    CLAP_LOG_ERROR = 3,
    CLAP_LOG_FATAL = 4,
    CLAP_LOG_HOST_MISBEHAVING = 5,
    CLAP_LOG_PLUGIN_MISBEHAVING = 6,
};

struct clap_host_thread_check {
    /* Lets the plug-in check which thread it runs on before doing thread-bound work. */
    bool (*is_main_thread)(const clap_host_t *host);
    bool (*is_audio_thread)(const clap_host_t *host);
};

struct clap_host_log {
    void (*log)(const clap_host_t *host, clap_log_severity severity, const char *msg);
};

/* ---- layout checks: hosts read these structs at fixed offsets ---------- */

#ifdef __cplusplus
#define CLAP_ABI_ASSERT(cond, msg) static_assert(cond, msg)
/* C++ spells the compile-time assert and alignment query static_assert and alignof. C11 spells
   them _Static_assert and _Alignof. */
#define CLAP_ABI_ALIGNOF(type) alignof(type)
#else
#define CLAP_ABI_ASSERT(cond, msg) _Static_assert(cond, msg)
#define CLAP_ABI_ALIGNOF(type) _Alignof(type)
#endif
/* Two asserts, one on size and one on alignment. Stringifying the type name makes a failure say
   which struct broke. */
#define CLAP_ABI_LAYOUT(type, size_, align_)                                 \
    CLAP_ABI_ASSERT(sizeof(type) == (size_), #type " size");                 \
    CLAP_ABI_ASSERT(CLAP_ABI_ALIGNOF(type) == (align_), #type " alignment")
/* offsetof checks where one field starts, and the message names both type and field. */
#define CLAP_ABI_AT(type, field, off) CLAP_ABI_ASSERT(offsetof(type, field) == (off), #type "." #field)

/* The one-byte bool is what places is_input, the resize-hint bools and the fields after them at
   the offsets asserted below. */
CLAP_ABI_ASSERT(sizeof(bool) == 1, "bool is one byte");
CLAP_ABI_LAYOUT(clap_version_t, 12, 4);
/* 12 bytes of version plus 4 of padding, then three 8-byte function pointers: 16 + 24 = 40. */
CLAP_ABI_LAYOUT(clap_plugin_entry_t, 40, 8);
CLAP_ABI_AT(clap_plugin_entry_t, init, 16);
CLAP_ABI_AT(clap_plugin_entry_t, get_factory, 32);
CLAP_ABI_LAYOUT(clap_plugin_factory_t, 24, 8);
CLAP_ABI_AT(clap_plugin_factory_t, create_plugin, 16);
CLAP_ABI_LAYOUT(clap_plugin_descriptor_t, 88, 8);
CLAP_ABI_AT(clap_plugin_descriptor_t, id, 16);
CLAP_ABI_AT(clap_plugin_descriptor_t, description, 72);
CLAP_ABI_AT(clap_plugin_descriptor_t, features, 80);
/* Twelve 8-byte slots: desc, plugin_data and ten functions, so activate is the fifth slot at 32
   and on_main_thread the last at 88. */
CLAP_ABI_LAYOUT(clap_plugin_t, 96, 8);
CLAP_ABI_AT(clap_plugin_t, activate, 32);
CLAP_ABI_AT(clap_plugin_t, process, 72);
CLAP_ABI_AT(clap_plugin_t, on_main_thread, 88);
CLAP_ABI_LAYOUT(clap_host_t, 88, 8);
CLAP_ABI_AT(clap_host_t, host_data, 16);
CLAP_ABI_AT(clap_host_t, get_extension, 56);
CLAP_ABI_AT(clap_host_t, request_callback, 80);
/* 8 + 4 + 4 of padding for the first two fields, then the pointers and counts, reach out_events at
   56 and end at 64. */
CLAP_ABI_LAYOUT(clap_process_t, 64, 8);
CLAP_ABI_AT(clap_process_t, frames_count, 8);
CLAP_ABI_AT(clap_process_t, transport, 16);
CLAP_ABI_AT(clap_process_t, audio_inputs_count, 40);
CLAP_ABI_AT(clap_process_t, out_events, 56);
CLAP_ABI_LAYOUT(clap_audio_buffer_t, 32, 8);
CLAP_ABI_AT(clap_audio_buffer_t, channel_count, 16);
CLAP_ABI_AT(clap_audio_buffer_t, constant_mask, 24);
/* The ten 8-byte fields from 24 end at 96, where bar_number begins. The two 2-byte fields follow
   at 100 and 102, giving 104. */
CLAP_ABI_LAYOUT(clap_event_transport_t, 104, 8);
CLAP_ABI_AT(clap_event_transport_t, song_pos_beats, 24);
CLAP_ABI_AT(clap_event_transport_t, bar_number, 96);
CLAP_ABI_AT(clap_event_transport_t, tsig_denom, 102);
/* Two 4-byte fields, then two 2-byte fields at 8 and 10, then flags at 12, for 16 bytes with
   4-byte alignment. */
CLAP_ABI_LAYOUT(clap_event_header_t, 16, 4);
CLAP_ABI_AT(clap_event_header_t, space_id, 8);
CLAP_ABI_AT(clap_event_header_t, type, 10);
CLAP_ABI_AT(clap_event_header_t, flags, 12);
CLAP_ABI_LAYOUT(clap_event_param_value_t, 56, 8);
CLAP_ABI_AT(clap_event_param_value_t, param_id, 16);
CLAP_ABI_AT(clap_event_param_value_t, cookie, 24);
CLAP_ABI_AT(clap_event_param_value_t, note_id, 32);
CLAP_ABI_AT(clap_event_param_value_t, port_index, 36);
CLAP_ABI_AT(clap_event_param_value_t, channel, 38);
CLAP_ABI_AT(clap_event_param_value_t, key, 40);
CLAP_ABI_AT(clap_event_param_value_t, value, 48);
CLAP_ABI_LAYOUT(clap_event_param_mod_t, 56, 8);
CLAP_ABI_AT(clap_event_param_mod_t, amount, 48);
/* 16 + 4 with no 8-byte member, so there is no padding to 24. */
CLAP_ABI_LAYOUT(clap_event_param_gesture_t, 20, 4);
CLAP_ABI_AT(clap_event_param_gesture_t, param_id, 16);
CLAP_ABI_LAYOUT(clap_input_events_t, 24, 8);
CLAP_ABI_AT(clap_input_events_t, get, 16);
CLAP_ABI_LAYOUT(clap_output_events_t, 16, 8);
CLAP_ABI_AT(clap_output_events_t, try_push, 8);
CLAP_ABI_LAYOUT(clap_istream_t, 16, 8);
CLAP_ABI_LAYOUT(clap_ostream_t, 16, 8);
CLAP_ABI_AT(clap_ostream_t, write, 8);
/* 8 + 8 + 256 + 1024 = 1296 for the fields before the three doubles, which end at 1296 + 24 =
   1320. */
CLAP_ABI_LAYOUT(clap_param_info_t, 1320, 8);
CLAP_ABI_AT(clap_param_info_t, cookie, 8);
CLAP_ABI_AT(clap_param_info_t, name, 16);
CLAP_ABI_AT(clap_param_info_t, module, 272);
CLAP_ABI_AT(clap_param_info_t, min_value, 1296);
CLAP_ABI_AT(clap_param_info_t, default_value, 1312);
CLAP_ABI_LAYOUT(clap_plugin_params_t, 48, 8);
CLAP_ABI_AT(clap_plugin_params_t, flush, 40);
CLAP_ABI_LAYOUT(clap_host_params_t, 24, 8);
CLAP_ABI_AT(clap_host_params_t, request_flush, 16);
CLAP_ABI_LAYOUT(clap_plugin_state_t, 16, 8);
CLAP_ABI_LAYOUT(clap_host_state_t, 8, 8);
/* 4 + 256 puts flags at 260. Aligning the port_type pointer pushes it from 268 to 272. */
CLAP_ABI_LAYOUT(clap_audio_port_info_t, 288, 8);
CLAP_ABI_AT(clap_audio_port_info_t, name, 4);
CLAP_ABI_AT(clap_audio_port_info_t, flags, 260);
CLAP_ABI_AT(clap_audio_port_info_t, channel_count, 264);
CLAP_ABI_AT(clap_audio_port_info_t, port_type, 272);
CLAP_ABI_AT(clap_audio_port_info_t, in_place_pair, 280);
CLAP_ABI_LAYOUT(clap_plugin_audio_ports_t, 16, 8);
CLAP_ABI_LAYOUT(clap_host_audio_ports_t, 16, 8);
/* is_input takes one byte, and padding moves port_index to the 4-byte boundary at 4. */
CLAP_ABI_LAYOUT(clap_audio_port_configuration_request_t, 32, 8);
CLAP_ABI_AT(clap_audio_port_configuration_request_t, port_index, 4);
CLAP_ABI_AT(clap_audio_port_configuration_request_t, channel_count, 8);
CLAP_ABI_AT(clap_audio_port_configuration_request_t, port_type, 16);
CLAP_ABI_AT(clap_audio_port_configuration_request_t, port_details, 24);
CLAP_ABI_LAYOUT(clap_plugin_configurable_audio_ports_t, 16, 8);
CLAP_ABI_LAYOUT(clap_plugin_latency_t, 8, 8);
CLAP_ABI_LAYOUT(clap_host_latency_t, 8, 8);
CLAP_ABI_LAYOUT(clap_plugin_timer_support_t, 8, 8);
CLAP_ABI_LAYOUT(clap_host_timer_support_t, 16, 8);
/* A 16-byte window: the api pointer and the 8-byte union. */
CLAP_ABI_LAYOUT(clap_window_t, 16, 8);
CLAP_ABI_AT(clap_window_t, x11, 8);
/* sizeof does not evaluate its operand, so the null pointer is never dereferenced. It only names
   the member's type. */
CLAP_ABI_ASSERT(sizeof(((clap_window_t *)0)->x11) == 8, "clap_window.x11 is unsigned long");
/* 3 bools + 1 byte of padding + two 4-byte counts = 12. */
CLAP_ABI_LAYOUT(clap_gui_resize_hints_t, 12, 4);
CLAP_ABI_AT(clap_gui_resize_hints_t, aspect_ratio_width, 4);
/* Fifteen function pointers: set_parent is the eleventh, at 10 × 8 = 80, and hide the last, at 14
   × 8 = 112. */
CLAP_ABI_LAYOUT(clap_plugin_gui_t, 120, 8);
CLAP_ABI_AT(clap_plugin_gui_t, set_parent, 80);
CLAP_ABI_AT(clap_plugin_gui_t, hide, 112);
/* Five host callbacks of 8 bytes each, with closed at 32. */
CLAP_ABI_LAYOUT(clap_host_gui_t, 40, 8);
CLAP_ABI_AT(clap_host_gui_t, closed, 32);
CLAP_ABI_LAYOUT(clap_universal_plugin_id_t, 16, 8);
/* receiver_data plus ten functions make 88 bytes. begin_preset is the third slot, at 16. */
CLAP_ABI_LAYOUT(clap_preset_discovery_metadata_receiver_t, 88, 8);
CLAP_ABI_AT(clap_preset_discovery_metadata_receiver_t, begin_preset, 16);
CLAP_ABI_AT(clap_preset_discovery_metadata_receiver_t, add_extra_info, 80);
CLAP_ABI_LAYOUT(clap_preset_discovery_filetype_t, 24, 8);
CLAP_ABI_LAYOUT(clap_preset_discovery_location_t, 32, 8);
CLAP_ABI_AT(clap_preset_discovery_location_t, name, 8);
CLAP_ABI_AT(clap_preset_discovery_location_t, kind, 16);
CLAP_ABI_AT(clap_preset_discovery_location_t, location, 24);
/* flags at 0, padded out to id at 8, with release_timestamp as the eighth slot at 56. */
CLAP_ABI_LAYOUT(clap_preset_discovery_soundpack_t, 64, 8);
CLAP_ABI_AT(clap_preset_discovery_soundpack_t, id, 8);
CLAP_ABI_AT(clap_preset_discovery_soundpack_t, release_timestamp, 56);
CLAP_ABI_LAYOUT(clap_preset_discovery_provider_descriptor_t, 40, 8);
CLAP_ABI_AT(clap_preset_discovery_provider_descriptor_t, id, 16);
CLAP_ABI_LAYOUT(clap_preset_discovery_provider_t, 48, 8);
CLAP_ABI_AT(clap_preset_discovery_provider_t, get_metadata, 32);
/* Version and padding reach 16; four strings and indexer_data fill 16 to 48, and four functions
   run from 56 to 80. */
CLAP_ABI_LAYOUT(clap_preset_discovery_indexer_t, 88, 8);
CLAP_ABI_AT(clap_preset_discovery_indexer_t, name, 16);
CLAP_ABI_AT(clap_preset_discovery_indexer_t, indexer_data, 48);
CLAP_ABI_AT(clap_preset_discovery_indexer_t, get_extension, 80);
CLAP_ABI_LAYOUT(clap_preset_discovery_factory_t, 24, 8);
CLAP_ABI_LAYOUT(clap_plugin_preset_load_t, 8, 8);
CLAP_ABI_LAYOUT(clap_host_preset_load_t, 16, 8);
/* Two function pointers, with set second at 8. */
CLAP_ABI_LAYOUT(clap_plugin_render_t, 16, 8);
CLAP_ABI_AT(clap_plugin_render_t, set, 8);
/* The mode passed to set must stay a 4-byte integer for both sides of the call to agree. */
CLAP_ABI_ASSERT(sizeof(clap_plugin_render_mode) == 4, "clap_plugin_render_mode is int32_t");
CLAP_ABI_LAYOUT(clap_host_thread_check_t, 16, 8);
CLAP_ABI_LAYOUT(clap_host_log_t, 8, 8);

#undef CLAP_ABI_AT
#undef CLAP_ABI_LAYOUT
#undef CLAP_ABI_ASSERT
#undef CLAP_ABI_ALIGNOF

#ifdef __cplusplus
}
#endif

#endif
