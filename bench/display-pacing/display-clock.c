/* A weston module for measuring the game's frame pacing on a compositor without a screen.
 *
 * Weston's headless backend has no seat, which SDL's Wayland video driver needs, and it
 * finishes every frame 16 ms after the repaint on a millisecond timer, which is no display.
 * This module gives the compositor a seat (keyboard and pointer) and replaces each output's
 * vertical blank with a timerfd ticking at a chosen rate on CLOCK_MONOTONIC: a repaint is
 * shown on the first refresh after it, as on a real display, and the presentation feedback
 * carries that refresh's time. Nothing is drawn; weston still decides when to repaint (its
 * repaint window before each refresh) and sends the frame callbacks then.
 *
 *   DISPLAY_CLOCK_HZ=144 DISPLAY_CLOCK_LOG=refresh.log \
 *       weston --backend=headless-backend.so --modules=/path/display-clock.so
 *
 * The log has a line "period NANOSECONDS" and then, in CLOCK_MONOTONIC nanoseconds, "c TIME TAG"
 * for each surface commit, "r TIME" for each repaint (frame callbacks sent) and "v TIME WOKEN" for
 * each refresh that showed one, with the time the timer woke weston for it. The lines are in the
 * order weston did these things, so a repaint shows the latest commit above it. TAG is the
 * committed picture's top-left pixel (its red, green and blue as a 24-bit number): the game,
 * with its frame log on, paints there the number of the game frame the picture shows, so the
 * refresh that showed each frame can be told.
 *
 * libweston 10 exports the functions below without installing their header; their
 * declarations follow libweston's own.
 */
#include <inttypes.h>
#include <libweston/libweston.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>
#include <wayland-server-core.h>

void weston_seat_init(struct weston_seat* seat, struct weston_compositor* ec,
                      const char* seat_name);
int weston_seat_init_keyboard(struct weston_seat* seat, struct xkb_keymap* keymap);
void weston_seat_init_pointer(struct weston_seat* seat);
void weston_seat_release(struct weston_seat* seat);
void weston_output_finish_frame(struct weston_output* output, const struct timespec* stamp,
                                uint32_t presented_flags);
int weston_compositor_set_presentation_clock(struct weston_compositor* ec, clockid_t clk_id);

/* wp_presentation_feedback's kinds: refresh-synchronised, timed and completed by the display. */
enum { kPresentedFlags = 0x1 | 0x2 | 0x4 };

struct display_clock {
    struct weston_compositor* compositor;
    struct weston_seat seat;
    struct wl_listener output_created;
    struct wl_listener surface_created;
    struct wl_listener compositor_destroyed;
    int64_t period; /* nanoseconds */
    int32_t millihertz;
    int64_t origin; /* refresh k is at origin + k * period */
    FILE* log;
};

struct clocked_output {
    struct display_clock* clock;
    struct weston_output* output;
    struct wl_event_source* source;
    int fd;
    int64_t shown; /* the refresh the latest repaint goes on */
    struct wl_listener destroyed;
};

struct watched_surface {
    struct display_clock* clock;
    struct wl_listener committed;
    struct wl_listener destroyed;
};

static int64_t now_ns(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

static struct timespec to_timespec(int64_t ns) {
    struct timespec ts = {.tv_sec = ns / 1000000000, .tv_nsec = ns % 1000000000};
    return ts;
}

/* The latest refresh at or before `when`. */
static int64_t refresh_before(const struct display_clock* clock, int64_t when) {
    return clock->origin + (when - clock->origin) / clock->period * clock->period;
}

static void output_destroyed(struct wl_listener* listener, void* data);

/* An output's state hangs on its destroy signal. */
static struct clocked_output* find(struct weston_output* output) {
    struct clocked_output* co;
    return wl_container_of(wl_signal_get(&output->destroy_signal, output_destroyed), co, destroyed);
}

/* The loop starts again after an idle spell: from the refresh just past, as a display tells. */
static int start_repaint_loop(struct weston_output* output) {
    struct clocked_output* co = find(output);
    const struct timespec ts = to_timespec(refresh_before(co->clock, now_ns()));
    weston_output_finish_frame(output, &ts, WP_PRESENTATION_FEEDBACK_INVALID);
    return 0;
}

/* A repaint goes on the next refresh: the timer finishes the frame then. */
static int repaint(struct weston_output* output, pixman_region32_t* damage, void* repaint_data) {
    (void)repaint_data;
    struct clocked_output* co = find(output);
    struct weston_compositor* ec = output->compositor;
    pixman_region32_subtract(&ec->primary_plane.damage, &ec->primary_plane.damage, damage);
    const int64_t now = now_ns();
    co->shown = refresh_before(co->clock, now) + co->clock->period;
    const struct itimerspec at = {.it_value = to_timespec(co->shown)};
    timerfd_settime(co->fd, TFD_TIMER_ABSTIME, &at, NULL);
    fprintf(co->clock->log, "r %" PRId64 "\n", now);
    return 0;
}

static int refresh(int fd, uint32_t mask, void* data) {
    (void)mask;
    struct clocked_output* co = data;
    uint64_t expirations;
    if (read(fd, &expirations, sizeof expirations) != sizeof expirations) {
        return 0;
    }
    fprintf(co->clock->log, "v %" PRId64 " %" PRId64 "\n", co->shown, now_ns());
    const struct timespec ts = to_timespec(co->shown);
    weston_output_finish_frame(co->output, &ts, kPresentedFlags);
    return 0;
}

/* The tag in a committed picture: its top-left pixel, 0 when it has none in shared memory. */
static uint32_t picture_tag(struct weston_surface* surface) {
    struct weston_buffer* buffer = surface->buffer_ref.buffer;
    if (buffer == NULL || buffer->resource == NULL) {
        return 0;
    }
    struct wl_shm_buffer* shm = wl_shm_buffer_get(buffer->resource);
    if (shm == NULL || wl_shm_buffer_get_width(shm) < 1 || wl_shm_buffer_get_height(shm) < 1) {
        return 0;
    }
    const uint32_t format = wl_shm_buffer_get_format(shm);
    if (format != WL_SHM_FORMAT_XRGB8888 && format != WL_SHM_FORMAT_ARGB8888) {
        return 0;
    }
    wl_shm_buffer_begin_access(shm);
    const uint32_t pixel = *(const uint32_t*)wl_shm_buffer_get_data(shm);
    wl_shm_buffer_end_access(shm);
    return pixel & 0xffffff;
}

static void surface_committed(struct wl_listener* listener, void* data) {
    struct watched_surface* ws = wl_container_of(listener, ws, committed);
    fprintf(ws->clock->log, "c %" PRId64 " %" PRIu32 "\n", now_ns(), picture_tag(data));
}

static void surface_destroyed(struct wl_listener* listener, void* data) {
    (void)data;
    struct watched_surface* ws = wl_container_of(listener, ws, destroyed);
    wl_list_remove(&ws->committed.link);
    wl_list_remove(&ws->destroyed.link);
    free(ws);
}

static void surface_created(struct wl_listener* listener, void* data) {
    struct display_clock* clock = wl_container_of(listener, clock, surface_created);
    struct weston_surface* surface = data;
    struct watched_surface* ws = calloc(1, sizeof *ws);
    if (ws == NULL) {
        return;
    }
    ws->clock = clock;
    ws->committed.notify = surface_committed;
    wl_signal_add(&surface->commit_signal, &ws->committed);
    ws->destroyed.notify = surface_destroyed;
    wl_signal_add(&surface->destroy_signal, &ws->destroyed);
}

static void output_destroyed(struct wl_listener* listener, void* data) {
    (void)data;
    struct clocked_output* co = wl_container_of(listener, co, destroyed);
    wl_list_remove(&co->destroyed.link);
    wl_event_source_remove(co->source);
    close(co->fd);
    free(co);
}

static void clock_output(struct display_clock* clock, struct weston_output* output) {
    if (output->repaint == repaint) {
        return;
    }
    struct clocked_output* co = calloc(1, sizeof *co);
    if (co == NULL) {
        return;
    }
    co->clock = clock;
    co->output = output;
    co->fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    struct wl_event_loop* loop = wl_display_get_event_loop(clock->compositor->wl_display);
    co->source =
        co->fd < 0 ? NULL : wl_event_loop_add_fd(loop, co->fd, WL_EVENT_READABLE, refresh, co);
    if (co->source == NULL) {
        weston_log("display-clock: no timer for output %s\n", output->name);
        if (co->fd >= 0) {
            close(co->fd);
        }
        free(co);
        return;
    }
    co->destroyed.notify = output_destroyed;
    wl_signal_add(&output->destroy_signal, &co->destroyed);
    output->current_mode->refresh = clock->millihertz;
    output->start_repaint_loop = start_repaint_loop;
    output->repaint = repaint;
    weston_log("display-clock: output %s refreshes at %.3f Hz\n", output->name,
               clock->millihertz / 1000.0);
}

static void output_created(struct wl_listener* listener, void* data) {
    struct display_clock* clock = wl_container_of(listener, clock, output_created);
    clock_output(clock, data);
}

static void compositor_destroyed(struct wl_listener* listener, void* data) {
    (void)data;
    struct display_clock* clock = wl_container_of(listener, clock, compositor_destroyed);
    wl_list_remove(&clock->output_created.link);
    wl_list_remove(&clock->surface_created.link);
    wl_list_remove(&clock->compositor_destroyed.link);
    weston_seat_release(&clock->seat);
    fclose(clock->log);
    free(clock);
}

WL_EXPORT int wet_module_init(struct weston_compositor* ec, int* argc, char* argv[]) {
    (void)argc;
    (void)argv;
    const char* rate = getenv("DISPLAY_CLOCK_HZ");
    const char* path = getenv("DISPLAY_CLOCK_LOG");
    char* end = NULL;
    const double hz = rate != NULL ? strtod(rate, &end) : 0.0;
    if (rate == NULL || end == rate || *end != '\0' || !(hz >= 1.0 && hz <= 1000.0)) {
        weston_log("display-clock: DISPLAY_CLOCK_HZ must be a rate from 1 to 1000 Hz\n");
        return -1;
    }
    struct display_clock* clock = calloc(1, sizeof *clock);
    if (clock == NULL) {
        return -1;
    }
    clock->log = fopen(path != NULL ? path : "/dev/null", "we");
    if (clock->log == NULL) {
        weston_log("display-clock: cannot write %s\n", path);
        free(clock);
        return -1;
    }
    setvbuf(clock->log, NULL, _IOLBF, 0);
    clock->compositor = ec;
    clock->period = llround(1e9 / hz);
    clock->millihertz = (int32_t)lround(hz * 1000.0);
    clock->origin = now_ns();
    fprintf(clock->log, "period %" PRId64 "\n", clock->period);

    /* Every timestamp weston hands out, presentation feedback included, on the game's clock. */
    weston_compositor_set_presentation_clock(ec, CLOCK_MONOTONIC);

    weston_seat_init(&clock->seat, ec, "default");
    weston_seat_init_pointer(&clock->seat);
    if (weston_seat_init_keyboard(&clock->seat, NULL) < 0) {
        weston_log("display-clock: the seat has no keyboard\n");
    }

    struct weston_output* output;
    wl_list_for_each(output, &ec->output_list, link) clock_output(clock, output);
    clock->output_created.notify = output_created;
    wl_signal_add(&ec->output_created_signal, &clock->output_created);
    clock->surface_created.notify = surface_created;
    wl_signal_add(&ec->create_surface_signal, &clock->surface_created);
    clock->compositor_destroyed.notify = compositor_destroyed;
    wl_signal_add(&ec->destroy_signal, &clock->compositor_destroyed);
    return 0;
}
