#pragma once
// The page's side of the backend (web_library.js), as the C++ side calls it. Text goes
// both ways as the program's 8-bit characters with a length; buffers the page hands back
// were made with malloc and are freed by the caller.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" {
int zw_window_create(const char* title, size_t titleLen, int width, int height);
void zw_set_shortcuts(const int32_t* triples, int count);
void zw_set_menu(const char* text, size_t len);
int zw_poll_event(int32_t* out);
int zw_is_foreground();
void zw_present(const uint8_t* rgba, int width, int height, int x, int y);
void zw_button(uint32_t handle, const char* caption, size_t len, int x, int y, int width,
               int height, int multiline);
void zw_banner(const char* text, size_t len, int which);
int zw_fullscreen(int on);
void zw_destroy();
void zw_wait_frame();
void zw_test_line(const char* text, size_t len);
void zw_frame_time(double ms, int ticked);

int zw_audio_open();
void zw_audio_start(int frames);
void zw_audio_pause(int paused);

// Null when the key is missing or the storage cannot be read (`unreadable` then 1).
char* zw_storage_get(const char* key, size_t keyLen, uint32_t* len, int* unreadable);
int zw_storage_set(const char* key, size_t keyLen, const char* bytes, size_t len);
int zw_storage_remove(const char* key, size_t keyLen);
int zw_storage_has(const char* key, size_t keyLen);
char* zw_storage_keys(const char* prefix, size_t prefixLen, uint32_t* len);
char* zw_origin(uint32_t* len);
char* zw_query(uint32_t* len);
int zw_open_url(const char* url, size_t len);
int zw_random(uint8_t* out, size_t len);
int zw_save_png(const uint8_t* rgba, int width, int height, const char* name, size_t nameLen);
// out[0] status, out[1] body length, out[2] (in) the most bytes to keep.
char* zw_fetch(const char* verb, size_t verbLen, const char* url, size_t urlLen,
               const char* headers, size_t headersLen, const char* body, size_t bodyLen,
               int32_t* out);

void zw_dialog_begin(const char* caption, size_t len, int width, int height, uint32_t style);
void zw_dialog_control(int id, int kind, uint32_t style, int x, int y, int width, int height,
                       const char* text, size_t len);
void zw_dialog_show();
void zw_dialog_end();
void zw_dialog_caption(const char* text, size_t len);
void zw_dialog_set_text(int id, const char* text, size_t len);
char* zw_dialog_get_text(int id, uint32_t* len);
void zw_dialog_focus(int id);
void zw_dialog_focus_first();
void zw_dialog_colours(uint32_t text, uint32_t band, uint32_t background);
void zw_dialog_keys_to_procedure(int on);
int zw_dialog_wait(int ms);
}

namespace zorvik::platform::web {

// A buffer from the page, as a string; the buffer is freed. Null: empty.
std::string takeBuffer(char* bytes, uint32_t len);

}  // namespace zorvik::platform::web
