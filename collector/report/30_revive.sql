-- title: Revives
-- about: Attempts (a level's result screen) by how they ended. In a level the only rewarded ad is the revive's. A revive
-- about: ad counts as watched when play went on after it: the attempt was won, another revive followed, or the result
-- about: came more than a rewarded ad's length (5 s) after it; otherwise it was closed early. "no revive ad": lost with
-- about: no rewarded ad shown (none was loaded, or the offer was declined).
-- chart: bars
-- bars: attempts
SELECT
  outcome,
  count() AS attempts,
  round(100 * count() / (SELECT count() FROM (SELECT queue, seq FROM events WHERE event = 'LevelEnd' GROUP BY queue, seq)), 1)
    AS percent
FROM
(
  SELECT
    multiIf(ads > 0 AND (won OR ads >= 2 OR endT - lastAdT > 5), 'revived: ad watched',
            ads > 0, 'revive ad closed',
            won, 'won without a revive',
            'no revive ad') AS outcome
  FROM
  (
    SELECT queue, segment,
      countIf(name = 'Ads_Analysis' AND value = 'ADMOB_REWARDED') AS ads,
      maxIf(t, name = 'Ads_Analysis' AND value = 'ADMOB_REWARDED') AS lastAdT,
      maxIf(t, name = 'LevelEnd') AS endT,
      countIf(name = 'LevelEnd' AND value = 'Won') > 0 AS won,
      countIf(name = 'LevelEnd') > 0 AS ended
    FROM
    (
      SELECT
        queue,
        arrayMap(e -> e.2, evs) AS names,
        arrayMap(e -> e.3, evs) AS ts,
        arrayMap(e -> e.4, evs) AS values,
        -- an attempt opens at a level start and closes with its result
        arrayMap(n -> toUInt32(n IN ('level_start', 'level_start_r')), names) AS opens,
        arrayMap(n -> toUInt32(n = 'LevelEnd'), names) AS closes,
        arrayMap((o, c, x) -> o + c - x, arrayCumSum(opens), arrayCumSum(closes), closes) AS segments
      FROM
      (
        SELECT queue, arraySort(groupArray((seq, name, tt, value))) AS evs
        FROM
        (
          SELECT queue, seq, any(event) AS name, any(t) AS tt,
            any(if(event = 'LevelEnd', param_values[indexOf(param_keys, 'WinOrLoose')], param_values[1])) AS value
          FROM events
          WHERE event IN ('level_start', 'level_start_r', 'LevelEnd', 'Ads_Analysis')
          GROUP BY queue, seq
        )
        GROUP BY queue
      )
    )
    ARRAY JOIN names AS name, ts AS t, values AS value, segments AS segment
    GROUP BY queue, segment
  )
  WHERE ended
)
GROUP BY outcome
ORDER BY outcome
