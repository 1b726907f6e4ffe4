// A stand-in for libmp3lame that has every function Corvel needs but get_lame_version, so
// tests can check that such a library counts as missing. Nothing here is ever called.

#define CORVEL_STUB(name) \
    extern "C" __attribute__((visibility("default"))) int name() { return -1; }

CORVEL_STUB(lame_init)
CORVEL_STUB(lame_set_in_samplerate)
CORVEL_STUB(lame_set_out_samplerate)
CORVEL_STUB(lame_set_num_channels)
CORVEL_STUB(lame_set_brate)
CORVEL_STUB(lame_set_quality)
CORVEL_STUB(lame_set_mode)
CORVEL_STUB(lame_set_VBR)
CORVEL_STUB(lame_set_write_id3tag_automatic)
CORVEL_STUB(lame_init_params)
CORVEL_STUB(lame_encode_buffer_ieee_float)
CORVEL_STUB(lame_encode_flush)
CORVEL_STUB(lame_get_lametag_frame)
CORVEL_STUB(lame_close)
