/* The checked interface from a C program: a 3 x 3 picture through YV12 and back, resized, and
 * a refused call. Exits 0 when every step gives what it should. */
#include <pimconv.h>
#include <stdio.h>
#include <string.h>

static int Check(int ok, const char* what) {
  if (!ok) fprintf(stderr, "failed: %s\n", what);
  return ok ? 0 : 1;
}

int main(void) {
  uint8_t bgrx[3 * 3 * 4], back[3 * 3 * 4], yv12[9 + 2 * 4], bigger[5 * 4 * 3];
  pimconv_frame picture, planes, restored, small, large;
  pimconv_resizer* resizer = NULL;
  int failures = 0;
  size_t i;
  for (i = 0; i < sizeof bgrx; ++i) bgrx[i] = (uint8_t)(i % 4 == 3 ? 0 : 40 + 5 * i);
  memset(back, 0, sizeof back);

  failures += Check(pimconv_frame_layout(&picture, PIMCONV_FORMAT_BGRX, 3, 3, bgrx, sizeof bgrx) ==
                        PIMCONV_OK, "layout BGRX");
  failures += Check(pimconv_frame_layout(&planes, PIMCONV_FORMAT_YV12, 3, 3, yv12, sizeof yv12) ==
                        PIMCONV_OK, "layout YV12");
  failures += Check(pimconv_frame_layout(&restored, PIMCONV_FORMAT_BGRX, 3, 3, back, sizeof back) ==
                        PIMCONV_OK, "layout result");
  failures += Check(pimconv_convert(&picture, &planes) == PIMCONV_OK, "BGRX to YV12");
  failures += Check(pimconv_convert(&planes, &restored) == PIMCONV_OK, "YV12 to BGRX");
  /* Colour survives the round trip within a few levels. */
  for (i = 0; i < sizeof back; ++i) {
    const int d = (int)back[i] - (int)bgrx[i];
    if (i % 4 != 3 && (d < -12 || d > 12)) failures += Check(0, "round trip");
  }
  failures += Check(pimconv_convert(&picture, &picture) == PIMCONV_ERR_UNSUPPORTED, "BGRX to BGRX");
  failures += Check(pimconv_status_text(PIMCONV_ERR_UNSUPPORTED) != NULL, "status text");
  /* A C caller may pass any int where a status goes. */
  failures += Check(strcmp(pimconv_status_text((pimconv_status)99), "unknown status") == 0,
                    "text of an unknown status");

  failures += Check(pimconv_resizer_create(&resizer) == PIMCONV_OK, "resizer");
  failures += Check(pimconv_frame_layout(&small, PIMCONV_FORMAT_BGR24, 3, 2, bgrx, 18) == PIMCONV_OK,
                    "layout BGR24");
  failures += Check(pimconv_frame_layout(&large, PIMCONV_FORMAT_BGR24, 5, 4, bigger, sizeof bigger) ==
                        PIMCONV_OK, "layout larger BGR24");
  failures += Check(pimconv_resize(resizer, &small, &large) == PIMCONV_OK, "resize");
  failures += Check(memcmp(bigger, bgrx, 3) == 0, "top left pixel kept");
  pimconv_resizer_destroy(resizer);
  return failures == 0 ? 0 : 1;
}
