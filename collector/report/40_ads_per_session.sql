-- title: Full-screen ads per session
-- about: Full-screen ads handed to the ads SDK for showing, by format, and their average per session. A session is one
-- about: run of the game: the game's clock starts again from zero at each start.
-- chart: bars
-- bars: per_session
SELECT
  f.1 AS format,
  f.2 AS ads,
  sessions,
  if(sessions = 0, 0, round(f.2 / sessions, 3)) AS per_session
FROM
(
  SELECT
    arrayJoin([('static interstitial', staticAds), ('video interstitial', videoAds), ('rewarded', rewardedAds)]) AS f,
    (
      SELECT sum(runs) FROM
      (
        SELECT 1 + length(arrayFilter(d -> d < 0, arrayDifference(arrayMap(e -> e.2, arraySort(groupArray((seq, t))))))) AS runs
        FROM (SELECT queue, seq, any(t) AS t FROM events GROUP BY queue, seq)
        GROUP BY queue
      )
    ) AS sessions
  FROM
  (
    SELECT
      countIf(value = 'ADMOB_STATIC') AS staticAds,
      countIf(value = 'ADMOB_VIDEO') AS videoAds,
      countIf(value = 'ADMOB_REWARDED') AS rewardedAds
    FROM (SELECT queue, seq, any(param_values[1]) AS value FROM events WHERE event = 'Ads_Analysis' GROUP BY queue, seq)
  )
)
